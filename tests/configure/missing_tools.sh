#!/usr/bin/env bash
# Configuring where a part's tool is missing: the fuzz and bench presets
# stop with the install-deps line that adds it, and a test layer that
# cannot be built is one skipped test that says why. The tools are hidden
# from CMake's search, the compilers given by their full paths.
#
#   missing_tools.sh SOURCE_DIR CXX_COMPILER C_COMPILER MAKE_PROGRAM
set -euo pipefail
source_dir=$1 cxx=$2 cc=$3 make_program=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# every folder a program could be found in
hidden="/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin"

# expect_stop PATTERN CMAKE_ARGUMENT...: configuring fails with a message
# that matches the glob PATTERN (whitespace and line breaks squeezed), not
# with CMake's own report
expect_stop() {
	local expected=$1; shift
	rm -rf "$scratch/build"
	if (cd "$source_dir" && cmake "$@" -B "$scratch/build") > "$scratch/configure.log" 2>&1; then
		echo "cmake $*: configured" >&2
		exit 1
	fi
	local log
	log=$(tr -s ' \n' ' ' < "$scratch/configure.log")
	if [[ $log != *$expected* || $log == *"is not a full path"* || $log == *"Could not find a package"* ]]; then
		echo "cmake $*: the error does not say '$expected' alone:" >&2
		cat "$scratch/configure.log" >&2
		exit 1
	fi
	echo "stopped: cmake $*"
}

expect_stop "clang++ not found*bash .ci/install-deps --fuzz" --preset fuzz "-DCMAKE_IGNORE_PATH=$hidden"
# where the benchmarks' libraries are not all installed, the first one
# missing is named whichever is hidden: then any name will do
rm -rf "$scratch/build"
bench_ready=false
(cd "$source_dir" && cmake --preset bench -B "$scratch/build") > /dev/null 2>&1 && bench_ready=true
for package in benchmark pugixml tinyxml2 EXPAT LibXml2; do
	named=$package
	$bench_ready || named=""
	expect_stop "$named not found*or run 'bash .ci/install-deps --bench'" \
		--preset bench -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON
done

# expect_skipped LABEL REASON: 'ctest -L LABEL' runs one test, skipped,
# whose name gives REASON, and succeeds
expect_skipped() {
	local label=$1 reason=$2 output
	if ! output=$(ctest --test-dir "$scratch/build" -L "$label" 2>&1); then
		echo "ctest -L $label failed: $output" >&2
		exit 1
	fi
	if [[ $output != *"$label: skipped, $reason"*"***Skipped"* || $output != *"out of 1"* ]]; then
		echo "ctest -L $label does not say it skipped because '$reason':" >&2
		echo "$output" >&2
		exit 1
	fi
	echo "skipped: ctest -L $label"
}

rm -rf "$scratch/build"
(cd "$source_dir" && cmake -S . -B "$scratch/build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
	-DCMAKE_MAKE_PROGRAM="$make_program" "-DCMAKE_IGNORE_PATH=$hidden" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON) \
	> "$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
expect_skipped valgrind "valgrind not found: bash .ci/install-deps --valgrind"
expect_skipped qt "Qt 6 Core and Gui not found: bash .ci/install-deps --qt"
