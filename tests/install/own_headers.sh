#!/usr/bin/env bash
# A user's project with its own src/xml/token.h and platform/host.h builds
# against vireon and takes its own headers, vireon's reader its own:
# through the installed CMake package, through pkg-config (its flags put
# first on the command line) and with vireon as a sub-project. Nothing
# but PREFIX/include is on the user's include path.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"
project=$source_dir/own_headers

printf '<config><arg value="own_headers"/></config>' > "$scratch/config.xml"
expected="the project's xml/token.h, the project's platform/host.h, vireon's reader: config"

echo "== the installed CMake package"
build_user_project "$build_dir" "$project"
launcher=$scratch/prefix/bin/ombrel-run
expect_output "$expected" "$launcher" --config "$scratch/config.xml" "$scratch/build/own_headers.lib.so"
if grep -rn 'include/vireon' "$scratch/prefix"/lib*/cmake/vireon/; then
	echo "the CMake package puts PREFIX/include/vireon on users' include path" >&2
	exit 1
fi

if command -v pkg-config > /dev/null; then
	echo "== pkg-config"
	export PKG_CONFIG_PATH=$(dirname "$(find "$scratch/prefix" -name vireon.pc)")
	flags=$(pkg-config --cflags --libs vireon)
	[[ $flags != *include/vireon* ]] \
		|| { echo "pkg-config puts PREFIX/include/vireon on users' include path: $flags" >&2; exit 1; }
	c++ -std=c++20 -shared -fPIC -o "$scratch/pc.lib.so" $flags -I"$project/src" -I"$project" "$project/src/main.cc"
	expect_output "$expected" "$launcher" --config "$scratch/config.xml" "$scratch/pc.lib.so"
else
	echo "== pkg-config not found, its flags are not tried (bash .ci/install-deps --package)"
fi

echo "== vireon as a sub-project"
vireon_source=$(cd "$source_dir/../.." && pwd)
cmake -S "$project" -B "$scratch/sub" -DVIREON_SOURCE_DIR="$vireon_source" \
	-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON --no-warn-unused-cli > /dev/null
cmake --build "$scratch/sub" -j4 --target own_headers ombrel-run > /dev/null
expect_output "$expected" "$scratch/sub/vireon/bin/ombrel-run" --config "$scratch/config.xml" "$scratch/sub/own_headers.lib.so"
