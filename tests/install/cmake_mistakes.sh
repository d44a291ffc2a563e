#!/usr/bin/env bash
# A user's mistakes in calling vireon_add_component stop configuring with
# a message that says how to call it.
build_dir=$1
source "$(dirname "$0")/common.sh"

cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
echo 'int main() { return 0; }' > "$scratch/main.cpp"

# expect_configure_error CALL MESSAGE: configuring a project that makes
# CALL fails with MESSAGE (whitespace and line breaks ignored)
expect_configure_error() {
	local call=$1 expected=$2
	rm -rf "$scratch/project" && mkdir "$scratch/project"
	cp "$scratch/main.cpp" "$scratch/project/"
	printf 'cmake_minimum_required(VERSION 3.25)\nproject(p CXX)\nfind_package(vireon REQUIRED)\n%s\n' \
		"$call" > "$scratch/project/CMakeLists.txt"
	if cmake -S "$scratch/project" -B "$scratch/project/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
			> "$scratch/configure.log" 2>&1; then
		echo "$call: configured without an error" >&2
		exit 1
	fi
	if [[ $(tr -s ' \n' ' ' < "$scratch/configure.log") != *"$expected"* ]]; then
		echo "$call: the error does not say '$expected':" >&2
		cat "$scratch/configure.log" >&2
		exit 1
	fi
	echo "refused: $call"
}

expect_configure_error 'vireon_add_component(x main.cpp)' \
	"vireon_add_component(x main.cpp): no SOURCES given; name the sources after the keyword: vireon_add_component(x SOURCES main.cpp)"
expect_configure_error 'vireon_add_component(x main.cpp SOURCES main.cpp)' \
	"vireon_add_component(x): unexpected arguments 'main.cpp' before SOURCES; call it as vireon_add_component(x SOURCES source...)"
expect_configure_error 'vireon_add_component(x SOURCES main.cpp)
set_target_properties(x PROPERTIES INSTALL_RPATH "lib")' \
	"the INSTALL_RPATH entry 'lib' is relative, and the loader would take it relative to the current directory; write \$ORIGIN/lib"
expect_configure_error 'add_executable(x main.cpp)
vireon_add_component_test(x_runs COMPONENT x CONFIG c.xml)' \
	"vireon_add_component_test(x_runs): COMPONENT 'x' is a target of type EXECUTABLE, not a component: a component is a shared object"
