#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds a user's project
# against it, installs the user's components into a prefix of their own
# and starts them from there with the installed launcher.
set -euo pipefail

build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
cmake -S "$source_dir/consumer" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" > /dev/null
cmake --build "$scratch/build" > /dev/null
cmake --install "$scratch/build" --prefix "$scratch/user" > /dev/null

printf '<config><arg value="greeter"/><env key="NAME" value="the user"/></config>' > "$scratch/config.xml"

expect() {
	local expected=$1; shift
	local output
	output=$("$scratch/prefix/bin/ombrel-run" "$@")
	if [[ "$output" != "$expected" ]]; then
		echo "$*: unexpected output: '$output' (expected '$expected')" >&2
		exit 1
	fi
	echo "ran: $output"
}

expect "greeter greets the user with 1 argument(s)" --config "$scratch/config.xml" "$scratch/build/greeter.lib.so"
expect "greeter greets the user with 1 argument(s)" --config "$scratch/config.xml" "$scratch/user/lib/components/greeter.lib.so"

if [[ -e "$scratch/build/qt_greeter.lib.so" ]]; then
	printf '<config><arg value="qt greeter"/><arg value="ä &amp; ö"/><env key="NAME" value="Qt"/></config>' > "$scratch/qt.xml"
	expect "qt greeter ä &amp; ö greets Qt" --config "$scratch/qt.xml" "$scratch/user/lib/components/qt_greeter.lib.so"
else
	echo "Qt 6 not found: the Qt component is not tried"
fi
