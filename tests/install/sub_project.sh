#!/usr/bin/env bash
# Builds vireon as a sub-project of a user's project on a machine without
# GoogleTest: no tests are built, the summary says so, and the user's
# component starts.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tests/install/common.sh"

cmake -S "$source_dir/tests/install/outer" -B "$scratch/build" -DVIREON_SOURCE_DIR="$source_dir" \
	-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli > "$scratch/configure.log" \
	|| { cat "$scratch/configure.log" >&2; exit 1; }
grep -q "tests: skipped (VIREON_TESTS is off" "$scratch/configure.log" \
	|| { echo "the summary does not say that the tests are skipped:" >&2; cat "$scratch/configure.log" >&2; exit 1; }
cmake --build "$scratch/build" --target greeter ombrel-run > /dev/null

printf '<config><arg value="greeter"/><env key="NAME" value="the outer project"/></config>' > "$scratch/config.xml"
expect_output "greeter greets the outer project with 1 argument(s)" \
	"$scratch/build/vireon/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/build/greeter.lib.so"
