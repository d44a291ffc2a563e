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
