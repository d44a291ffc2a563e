#!/usr/bin/env bash
# Runs the start-up benchmarks and writes their table into bench/README.md:
# the job by vireon and by the established parsers per shape and size, in
# MB/s and, counted by callgrind, in instructions per byte; the typical
# configuration in ns per job; and the whole start of the example component through ombrel-run against
# the same program started directly. Needs the peers' -dev packages and
# hyperfine (bash .ci/install-deps --bench installs them).
#
#   bench/run.sh [MIN_TIME_SECONDS]
set -euo pipefail

min_time=${1:-0.5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
out=$build/results
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIREON_BENCH=ON -DVIREON_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target startup_bench instructions_job hostile_bench check_bench hello_plain \
	hello_plain_cxx hello ombrel-run > /dev/null

echo "== the start-up job"
"$build/bench/startup_bench" --benchmark_min_time="$min_time" \
	--benchmark_format=json --benchmark_out="$out/startup.json" --benchmark_out_format=json > /dev/null

echo "== hostile inputs"
"$build/bench/hostile_bench" --benchmark_min_time="$min_time" \
	--benchmark_out="$out/hostile.json" --benchmark_out_format=json > /dev/null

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

echo "== the configuration check against the builder's job, 1 MB"
"$build/bench/check_bench" --benchmark_min_time="$min_time" \
	--benchmark_out="$out/check.json" --benchmark_out_format=json | grep -E '^(build|check|run)/'

echo "== the whole start"
"$build/bench/startup_bench" --write-config="$out/config-1KB.xml"
args=$(python3 - "$out/config-1KB.xml" <<'PY'
import re, shlex, sys
text = open(sys.argv[1]).read()
print(" ".join(shlex.quote(v) for v in re.findall(r'<arg value="([^"]*)"', text)))
PY
)
hyperfine -N --warmup 20 --runs 300 --export-json "$out/start.json" \
	-n "through ombrel-run" "$build/bin/ombrel-run --config $out/config-1KB.xml $build/lib/vireon/examples/hello.lib.so" \
	-n "plain executable"   "$build/bench/hello_plain $args" \
	-n "plain executable with the C++ runtime" "$build/bench/hello_plain_cxx $args" > /dev/null

python3 "$root/bench/write_table.py" "$out" > "$root/bench/README.md"
echo "written: bench/README.md"
