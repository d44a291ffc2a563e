#!/usr/bin/env bash
# Runs the benchmarks and fills bench/README.md.in into bench/README.md:
# the start-up job by vireon and by the established parsers per shape and
# size, in MB/s and, counted by callgrind, in instructions per byte; the
# typical configuration in ns per job; the hostile inputs; and the whole
# start of the example's main as a plain program, through a bare launcher
# and through ombrel-run, with a breakdown by perf (or callgrind) and
# strace where they are installed. Every timed benchmark runs REPETITIONS
# times, interleaved. Needs the peers' -dev packages (bash
# .ci/install-deps --bench installs them).
#
#   bench/run.sh [--whole-start-only] [MIN_TIME_SECONDS [REPETITIONS [ROUNDS]]]
#
# The Qt programs (bench/qt, built where Qt's Widgets and Quick are
# installed) start QT_ROUNDS times each way (200); EARLIER_OMBREL_RUN names
# an earlier build's launcher to time beside this one's.
#
# --whole-start-only measures the whole start again and keeps the other
# tables' results of the last full run.
set -euo pipefail

all=yes
if [[ ${1:-} == --whole-start-only ]]; then
	all=no
	shift
fi
min_time=${1:-0.5}
repetitions=${2:-3}
rounds=${3:-500}
qt_rounds=${QT_ROUNDS:-200}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
out=$build/results
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIREON_BENCH=ON -DVIREON_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target startup_bench instructions_job hostile_bench check_bench \
	whole_start > /dev/null

# one CPU, the last this shell may use, so that every run meets the same caches
# and no benchmark moves between CPUs
one_cpu=() cpu_note="on whatever CPUs the system gave"
if command -v taskset > /dev/null; then
	cpu=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
	one_cpu=(taskset -c "$cpu") cpu_note="on one CPU (taskset)"
fi

repeated=(--benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions"
          --benchmark_enable_random_interleaving=true --benchmark_out_format=json)

if [[ $all == yes ]]; then
echo "== the start-up job"
"${one_cpu[@]}" "$build/bench/startup_bench" "${repeated[@]}" --benchmark_out="$out/startup.json" > /dev/null

echo "== hostile inputs"
"${one_cpu[@]}" "$build/bench/hostile_bench" "${repeated[@]}" --benchmark_out="$out/hostile.json" > /dev/null

echo "== instructions per byte (callgrind)"
: > "$out/instructions.txt"
# the 64 KB shapes by vireon and the two fastest peers, the typical configuration by all
for input in flat/64KB attribute_heavy/64KB comment_heavy/64KB nested/64KB long_values/64KB typical/400B; do
	rows="vireon pugixml rapidxml"
	[[ $input == typical/* ]] && rows="$rows tinyxml2 expat libxml2"
	for row in $rows; do
		# prints the bytes of the input and the number of jobs counted
		job=$(valgrind --tool=callgrind --toggle-collect=counted_jobs \
			--callgrind-out-file="$out/callgrind.out" \
			"$build/bench/instructions_job" "${input%/*}" "${input#*/}" "$row" 5 2> /dev/null)
		instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/callgrind.out")
		echo "$input $row $instructions $job" >> "$out/instructions.txt"
	done
done
rm -f "$out/callgrind.out"

echo "== the configuration check against the builder's job, 1 MB (medians)"
"${one_cpu[@]}" "$build/bench/check_bench" "${repeated[@]}" --benchmark_out="$out/check.json" \
	--benchmark_report_aggregates_only=true | grep -E '^(build|check|run)/.*_median' | sort
fi

echo "== the whole start"
config=$out/config-1KB.xml
"$build/bench/startup_bench" --write-config="$config"
"${one_cpu[@]}" "$build/bench/whole_start" "$config" "$rounds" "$out/start.json"

echo "== the whole start of the Qt programs"
# EARLIER_OMBREL_RUN: an earlier build's launcher, timed beside this one's
earlier=()
[[ -n ${EARLIER_OMBREL_RUN:-} ]] && earlier=(--earlier="$EARLIER_OMBREL_RUN")
# and isolated, where bubblewrap can make its namespaces
/usr/bin/bwrap --unshare-pid --dev-bind / / true 2> /dev/null && earlier+=(--isolate)
rm -f "$out"/start-qt-*.json
for program in $("$build/bench/whole_start" --programs | grep '^qt-'); do
	"${one_cpu[@]}" "$build/bench/whole_start" --program="$program" "${earlier[@]}" \
		"$build/bench/qt/${program#qt-}.xml" "$qt_rounds" "$out/start-$program.json"
done

# the breakdown per way: WAY<TAB>KIND<TAB>VALUE
breakdown=$out/start-breakdown.txt
tool=none
if perf stat -e instructions:u true > /dev/null 2>&1; then
	tool=perf
elif command -v valgrind > /dev/null; then
	tool=callgrind
fi
printf 'all\ttool\t%s\n' "$tool" > "$breakdown"
# each counted in the way's own environment alone, as whole_start starts it
perf=$(command -v perf || true) valgrind=$(command -v valgrind || true) strace=$(command -v strace || true)
while IFS=$'\t' read -r way environment command; do
	case $tool in
	perf)
		eval "env $environment $perf stat -x, -r 20 -e instructions:u,page-faults -o '$out/perf.txt' -- $command" < /dev/null > /dev/null
		awk -F, -v way="$way" '$3 ~ /^instructions/ { printf "%s\tinstructions\t%s\n", way, $1 }
		                       $3 ~ /^page-faults/  { printf "%s\tpage-faults\t%s\n", way, $1 }' \
			"$out/perf.txt" >> "$breakdown"
		rm -f "$out/perf.txt";;
	callgrind)
		eval "env $environment $valgrind --tool=callgrind --callgrind-out-file='$out/callgrind.out' -- $command" < /dev/null \
			> /dev/null 2>&1
		printf '%s\tinstructions\t%s\n' "$way" \
			"$(awk '/^(summary|totals):/ { print $2; exit }' "$out/callgrind.out")" >> "$breakdown"
		rm -f "$out/callgrind.out";;
	esac
	if [[ -n $strace ]]; then
		eval "env $environment $strace -c -f -o '$out/strace.txt' -- $command" < /dev/null > /dev/null
		# the failing calls by name, and their total
		python3 - "$out/strace.txt" "$way" >> "$breakdown" <<'PY'
import sys
failed = {}
for line in open(sys.argv[1]):
    f = line.split()
    # % time, seconds, usecs/call, calls, errors, syscall
    if len(f) == 6 and f[5] != "total" and f[4].isdigit():
        failed[f[5]] = int(f[4])
print("%s\tfailed\t%d (%s)" % (sys.argv[2], sum(failed.values()),
      ", ".join("%s %d" % kv for kv in sorted(failed.items(), key=lambda kv: -kv[1]))))
PY
		rm -f "$out/strace.txt"
	fi
done < <("$build/bench/whole_start" --commands "$config")

python3 "$root/bench/write_table.py" "$out" "$repetitions" "$cpu_note" > "$root/bench/README.md"
echo "written: bench/README.md"
