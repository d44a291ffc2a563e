#!/usr/bin/env bash
# A user's project registers tests with vireon_add_component_test and runs
# them with CTest against the installed vireon: the tests whose
# expectations hold pass, and each of those planted with a mistake (in the
# configuration, the expected status, the expected output) fails, saying why.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"

build_user_project "$build_dir" "$source_dir/user_project"

ctest --test-dir "$scratch/build" -R '^greets' --output-on-failure > "$scratch/pass.log" 2>&1 \
	|| { cat "$scratch/pass.log" >&2; echo "the passing component tests failed" >&2; exit 1; }
grep -q "100% tests passed, 0 tests failed out of 2" "$scratch/pass.log" \
	|| { cat "$scratch/pass.log" >&2; exit 1; }

# must_fail TEST WHY: the test fails, and its output says WHY
must_fail() {
	local test=$1 why=$2
	if ctest --test-dir "$scratch/build" -R "^$test\$" --output-on-failure > "$scratch/$test.log" 2>&1; then
		cat "$scratch/$test.log" >&2
		echo "$test passed, though it must fail" >&2
		exit 1
	fi
	grep -qF -- "$why" "$scratch/$test.log" \
		|| { cat "$scratch/$test.log" >&2; echo "$test does not say '$why'" >&2; exit 1; }
	echo "failed as it must: $test"
}
must_fail fails_on_a_configuration_mistake "warning: <Arg> takes no slot: element names compare exactly"
must_fail fails_on_a_configuration_mistake "the exit status is 125, not 0 as expected"
must_fail fails_on_another_status "the exit status is 3, not 0 as expected"
must_fail fails_on_other_output "the standard output does not match '^goodbye'"
