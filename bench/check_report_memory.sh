#!/usr/bin/env bash
# Peak memory and time of 'ombrel-run --check' and '--check --json' on a
# generated configuration of SIZE_MB (default 16): arguments, environment
# entries and comments, a line each. The JSON report is written as it
# goes, so it should take about the memory of the text report and at most
# three times its time. Measured with /usr/bin/time -v; not a test.
#
#   bench/check_report_memory.sh [OMBREL_RUN] [SIZE_MB]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
launcher=${1:-$root/build/bin/ombrel-run}
size_mb=${2:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/config.xml" "$size_mb" <<'PY'
import sys
path, limit = sys.argv[1], int(sys.argv[2]) << 20
lines, size, i = ["<config>\n"], 9, 0
while size < limit:
    line = ('  <arg value="--option-%d"/>\n' % i, '  <env key="KEY_%d" value="value-%d"/>\n' % (i, i),
            '  <!-- comment %d -->\n' % i, '  <arg value="file-%d.txt"/>\n' % i)[i % 4]
    lines.append(line)
    size += len(line)
    i += 1
lines.append("</config>\n")
open(path, "w").write("".join(lines))
PY

printf '%-22s %12s %10s\n' report "peak KB" seconds
for mode in text json; do
	flags=--check
	[[ $mode == json ]] && flags="--check --json"
	/usr/bin/time -v "$launcher" $flags --config "$work/config.xml" > /dev/null 2> "$work/time" || true
	peak=$(awk -F': ' '/Maximum resident/ { print $2 }' "$work/time")
	wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time")
	printf '%-22s %12s %10s\n' "$mode, $size_mb MB" "$peak" "$wall"
done
