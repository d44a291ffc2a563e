#!/usr/bin/env bash
# Configuring for the Debian packages (the package preset) on a machine
# that lacks one of the tools they need stops, naming the tool, with the
# line that installs it: no part of the packages is left out silently.
# The machine is mimicked by a tree of links to every program but the one
# left out, the only place programs are looked for.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_dir/tests/install/common.sh"

tools=(help2man gzip file dpkg-shlibdeps objcopy readelf)
# on a machine that lacks some already, the first of them is named
all_here=true
for tool in "${tools[@]}"; do
	command -v "$tool" > /dev/null || all_here=false
done

for tool in "${tools[@]}"; do
	machine=$scratch/without-$tool
	mkdir -p "$machine/usr/bin"
	for program in /usr/bin/*; do
		[[ ${program##*/} == "$tool" ]] || ln -s "$program" "$machine/usr/bin/"
	done
	if (cd "$source_dir" && cmake --preset package -B "$machine/build" -DCMAKE_CXX_COMPILER=/usr/bin/c++ \
		-DCMAKE_FIND_ROOT_PATH="$machine" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=ONLY) \
		> "$machine/configure.log" 2>&1; then
		echo "without $tool, configuring the packages went on:" >&2
		cat "$machine/configure.log" >&2
		exit 1
	fi
	named=$tool
	$all_here || named="[a-z0-9-]*"
	if ! grep -q "^  $named not found: the Debian packages need it" "$machine/configure.log" \
		|| ! grep -q "^    bash .ci/install-deps --package$" "$machine/configure.log"; then
		echo "without $tool, configuring the packages does not say what to install:" >&2
		cat "$machine/configure.log" >&2
		exit 1
	fi
	echo "without $tool: $(grep -m1 ' not found: ' "$machine/configure.log")"
done
