#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds a user's project
# against it, installs the user's components into a prefix of their own
# and starts them from there with the installed launcher.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"

build_user_project "$build_dir" "$source_dir/consumer"
cmake --install "$scratch/build" --prefix "$scratch/user" > /dev/null

printf '<config><arg value="greeter"/><env key="NAME" value="the user"/></config>' > "$scratch/config.xml"

expect_output "greeter greets the user with 1 argument(s)" "$scratch/prefix/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/build/greeter.lib.so"
expect_output "greeter greets the user with 1 argument(s)" "$scratch/prefix/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/user/lib/components/greeter.lib.so"

if [[ -e "$scratch/build/qt_greeter.lib.so" ]]; then
	printf '<config><arg value="qt greeter"/><arg value="ä &amp; ö"/><env key="NAME" value="Qt"/></config>' > "$scratch/qt.xml"
	expect_output "qt greeter ä &amp; ö greets Qt" "$scratch/prefix/bin/ombrel-run" --config "$scratch/qt.xml" "$scratch/user/lib/components/qt_greeter.lib.so"
else
	echo "Qt 6 not found: the Qt component is not tried"
fi
