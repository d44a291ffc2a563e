#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds a user's project
# against it and starts the user's component with the installed launcher.
set -euo pipefail

build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
cmake -S "$source_dir/consumer" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" > /dev/null
cmake --build "$scratch/build" > /dev/null

printf '<config><arg value="greeter"/><env key="NAME" value="the user"/></config>' > "$scratch/config.xml"
output=$("$scratch/prefix/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/build/greeter.lib.so")

expected="greeter greets the user with 1 argument(s)"
if [[ "$output" != "$expected" ]]; then
	echo "unexpected output: '$output' (expected '$expected')" >&2
	exit 1
fi
echo "installed component ran: $output"
