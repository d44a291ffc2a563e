#!/usr/bin/env bash
# Builds the Debian packages as a distribution would: the project
# configured for the prefix /usr (whose library directory is the
# multiarch one), without tests, then cpack. The packages land in
# BUILD_DIR/debian-packages/ for the tests that check them.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tree=$build_dir/debian-package-build
out=$build_dir/debian-packages

rm -rf "$out"
cmake -S "$source_dir" -B "$tree" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DVIREON_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON > "$tree.log" 2>&1 \
	|| { cat "$tree.log" >&2; exit 1; }
cmake --build "$tree" -j 4 >> "$tree.log" 2>&1 || { cat "$tree.log" >&2; exit 1; }
cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$out" >> "$tree.log" 2>&1 \
	|| { cat "$tree.log" >&2; exit 1; }
ls "$out"/*.deb
