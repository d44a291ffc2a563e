#!/usr/bin/env bash
# Builds a component and a plug-in with nothing but the flags that
# pkg-config gives for the installed vireon, and starts the component.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"

# a prefix written with a '..', which the flags must not repeat: pkg-config
# leaves out system directories only when written plainly
mkdir "$scratch/elsewhere"
cmake --install "$build_dir" --prefix "$scratch/elsewhere/../prefix" > /dev/null
export PKG_CONFIG_PATH=$(dirname "$(find "$scratch/prefix" -name vireon.pc)")

flags=$(pkg-config --cflags --libs vireon)
for flag in $flags; do
	if [[ $flag =~ (^|/|,)\.\.?(/|$) ]]; then
		echo "pkg-config --cflags --libs vireon: '$flag' is not a normalised path: $flags" >&2
		exit 1
	fi
done
[[ $flags == *"-I$scratch/prefix/include "* ]] || { echo "unexpected flags: $flags" >&2; exit 1; }
c++ -std=c++20 -shared -fPIC -o "$scratch/greeter.lib.so" "$source_dir/consumer/greeter.cc" $flags
c++ -std=c++20 -shared -fPIC -o "$scratch/plugin.so" "$source_dir/consumer/plugin.cc" $(pkg-config --cflags vireon)

printf '<config><arg value="greeter"/><env key="NAME" value="pkg-config"/></config>' > "$scratch/config.xml"
expect_output "greeter greets pkg-config with 1 argument(s)" \
	"$scratch/prefix/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/greeter.lib.so"
