#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers, and runs
# each for SECONDS (default 60) on its seed corpus. Exits non-zero on a
# crash, an invariant violation or an input that takes over 10 s; the
# input that did it is left in build-fuzz/findings/.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
jobs=$(nproc); (( jobs > 4 )) && jobs=4

cd "$root"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$(nproc)"

mkdir -p "$build/findings"
for target in reader builder check; do
	work=$build/corpus-work/$target
	mkdir -p "$work"
	echo "== fuzzing the $target for $seconds s"
	"$build/fuzz/${target}_fuzzer" "$work" "$root/fuzz/corpus/$target" \
		-dict="$root/fuzz/xml.dict" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
		-fork="$jobs" -artifact_prefix="$build/findings/$target-" -print_final_stats=1 2>&1 \
		| grep -E "^#[0-9]+: cov|INFO: (fuzzed|exiting)|ERROR|invariant|SUMMARY|stat::" | tail -8
	status=${PIPESTATUS[0]}
	if (( status != 0 )); then
		echo "fuzzing the $target failed (status $status); findings in $build/findings" >&2
		exit 1
	fi
	echo "corpus of the $target: $(ls "$work" | wc -l) inputs"
done
