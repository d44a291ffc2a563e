#!/usr/bin/env bash
# golden.sh LAUNCHER COMPONENT NAME [--check-component]: the golden pair
# NAME.xml and NAME.out (and NAME.json, when there is one) in this
# directory; with --check-component, --check names COMPONENT too.
#
# - 'ombrel-run --check --config NAME.xml' prints NAME.out, its exit
#   status being the last line ("exit status N"); --json prints NAME.json;
# - a normal run prints the same warnings on standard error, and nothing
#   at all for a clean configuration;
# - --strict refuses exactly the configurations that warn, or are malformed.
# With GOLDEN_UPDATE=1 the expected files are written instead.
set -uo pipefail

launcher=$1 component=$2 name=$3 checked=()
[[ ${4:-} == --check-component ]] && checked=("$component")
cd "$(dirname "$0")"
failed=0
fail() { echo "$name: $*" >&2; failed=1; }

actual=$("$launcher" --check --config "$name.xml" "${checked[@]}"; echo "exit status $?")
check_status=${actual##*exit status }

if [[ ${GOLDEN_UPDATE:-} == 1 ]]; then
	printf '%s\n' "$actual" > "$name.out"
	[[ -f $name.json ]] && "$launcher" --check --json --config "$name.xml" "${checked[@]}" > "$name.json"
	exit 0
fi

diff -u "$name.out" <(printf '%s\n' "$actual") || fail "--check output differs from $name.out"

if [[ -f $name.json ]]; then
	diff -u "$name.json" <("$launcher" --check --json --config "$name.xml" "${checked[@]}") \
		|| fail "--check --json output differs from $name.json"
fi

warnings=$(grep '^ombrel-run: ' <<< "$actual")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$launcher" --config "$name.xml" "$component" > /dev/null 2> "$scratch/err"
case $check_status in
0) [[ -s $scratch/err ]] && fail "a clean configuration printed on standard error: $(cat "$scratch/err")" ;;
*) [[ $(grep '^ombrel-run: ' "$scratch/err") == "$warnings" ]] \
	|| fail "a normal run printed other warnings than --check: $(cat "$scratch/err")" ;;
esac

"$launcher" --strict --config "$name.xml" "$component" > "$scratch/out" 2> "$scratch/err"
strict_status=$?
case $check_status in
0) (( strict_status == 0 )) || fail "--strict refused a clean configuration ($strict_status)" ;;
*) (( strict_status == 125 )) || fail "--strict did not refuse ($strict_status)"
   [[ -s $scratch/out ]] && fail "--strict started the component" ;;
esac

exit $failed
