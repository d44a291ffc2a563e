#!/usr/bin/env bash
# Peak memory and time of 'ombrel-run --check' and '--check --json' on
# generated configurations of SIZE_MB (default 16), each of one shape:
#   lines      arguments, environment entries and comments, a line each
#   tiny       "<a/>" a line: the most sub-nodes a text can hold, each
#              taking no slot
#   tiny-args  '<arg value="a"/>' a line: the most strings main can
#              receive, each one of the builder's own
# Both reports are written as they go: the memory is the text, what the
# check keeps of each sub-node and string, and the builder's own strings.
# Measured with /usr/bin/time -v; not a test. Given a second launcher
# (another build), its reports are compared with these byte for byte.
#
#   bench/check_report_memory.sh [OMBREL_RUN] [SIZE_MB] [OTHER_OMBREL_RUN]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
launcher=${1:-$root/build/bin/ombrel-run}
size_mb=${2:-16}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$size_mb" <<'PY'
import sys
work, limit = sys.argv[1], int(sys.argv[2]) << 20
shapes = {
	"lines": lambda i: ('  <arg value="--option-%d"/>\n' % i, '  <env key="KEY_%d" value="value-%d"/>\n' % (i, i),
	                    '  <!-- comment %d -->\n' % i, '  <arg value="file-%d.txt"/>\n' % i)[i % 4],
	"tiny": lambda i: "<a/>\n",
	"tiny-args": lambda i: '<arg value="a"/>\n',
}
for name, line_of in shapes.items():
	lines, size, i = ["<config>\n"], 9, 0
	while size < limit:
		line = line_of(i)
		lines.append(line)
		size += len(line)
		i += 1
	lines.append("</config>\n")
	open("%s/%s.xml" % (work, name), "w").write("".join(lines))
PY

printf '%-24s %12s %10s %10s\n' report "peak KB" seconds "× text"
for shape in lines tiny tiny-args; do
	config=$work/$shape.xml
	size_kb=$(( $(stat -c %s "$config") / 1024 ))
	for mode in text json; do
		flags=(--check)
		[[ $mode == json ]] && flags+=(--json)
		/usr/bin/time -v "$launcher" "${flags[@]}" --config "$config" > "$work/out" 2> "$work/time" || true
		peak=$(awk -F': ' '/Maximum resident/ { print $2 }' "$work/time")
		wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time")
		ratio=$(awk -v p="$peak" -v s="$size_kb" 'BEGIN { printf "%.2f", p / s }')
		printf '%-24s %12s %10s %10s\n' "$shape, $mode, $size_mb MB" "$peak" "$wall" "$ratio"
		if [[ -n $other ]]; then
			"$other" "${flags[@]}" --config "$config" > "$work/other" 2> /dev/null || true
			cmp -s "$work/out" "$work/other" || { echo "the reports of $shape, $mode differ" >&2; exit 1; }
		fi
	done
done
[[ -z $other ]] || echo "every report is byte for byte the other launcher's"
