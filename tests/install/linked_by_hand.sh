#!/usr/bin/env bash
# One program built as a program, as a component and as a shared library
# linked to vireon::vireon by hand, with --as-needed: vireon::vireon keeps
# vireon.lib.so, and the two components start. A component linked without
# keeping it is refused with a message that names vireon.lib.so as the
# library it lacks and says how to keep it. A component run as a program
# says how to start it.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"

build_user_project "$build_dir" "$source_dir/by_hand"
launcher=$scratch/prefix/bin/ombrel-run
printf '<config><arg value="tally"/><arg value="one"/></config>' > "$scratch/config.xml"

expect_output "$scratch/build/tally counts 1 argument(s)" "$scratch/build/tally"
expect_output "tally counts 2 argument(s)" "$launcher" --config "$scratch/config.xml" "$scratch/build/tally_component.lib.so"
expect_output "tally counts 2 argument(s)" "$launcher" --config "$scratch/config.xml" "$scratch/build/libtally_by_hand.so"

# linked by hand without keeping the library: the linker drops it
libdir=$(dirname "$(find "$scratch/prefix" -name vireon.lib.so)")
c++ -shared -fPIC -o "$scratch/dropped.lib.so" "$source_dir/by_hand/main.cc" \
	-Wl,--as-needed -L"$libdir" -l:vireon.lib.so
set +e
message=$("$launcher" --config "$scratch/config.xml" "$scratch/dropped.lib.so" 2>&1)
status=$?
set -e
for expected in "vireon.lib.so, which holds it, is not among the libraries it needs" "--as-needed" \
	"Link vireon::vireon" "-Wl,--no-as-needed"; do
	if [[ $status != 126 || $message != *"$expected"* ]]; then
		echo "a component without vireon.lib.so: status $status, '$message' does not say '$expected'" >&2
		exit 1
	fi
done
echo "refused: $message"

# run as a program, a component says how to start it
set +e
message=$(cd "$scratch/build" && ./tally_component.lib.so 2>&1)
status=$?
set -e
expected="./tally_component.lib.so: a component is started by a launcher, not run as a program:
  ombrel-run --config CONFIG.xml ./tally_component.lib.so
(ombrel-run --help says more)"
if [[ $status != 126 || $message != "$expected" ]]; then
	echo "the component run as a program: status $status, '$message' (expected 126, '$expected')" >&2
	exit 1
fi
echo "run as a program: $message"
