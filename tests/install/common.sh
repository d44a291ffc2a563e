# Shared by the install tests: a scratch folder that goes when the test
# ends, and the check of what a started component printed.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expect_output EXPECTED LAUNCHER ARGUMENT...: run LAUNCHER with the
# arguments and fail unless it prints exactly EXPECTED
expect_output() {
	local expected=$1 launcher=$2; shift 2
	local output
	output=$("$launcher" "$@")
	if [[ "$output" != "$expected" ]]; then
		echo "$launcher $*: unexpected output: '$output' (expected '$expected')" >&2
		exit 1
	fi
	echo "ran: $output"
}

# build_user_project BUILD_DIR PROJECT_DIR: install vireon's build into
# $scratch/prefix and build the user's project against it in
# $scratch/build
build_user_project() {
	cmake --install "$1" --prefix "$scratch/prefix" > /dev/null
	cmake -S "$2" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" > /dev/null
	cmake --build "$scratch/build" > /dev/null
}
