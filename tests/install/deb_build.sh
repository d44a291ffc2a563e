#!/usr/bin/env bash
# Builds the Debian packages as a distribution would, from a release
# tarball: the tree's files exported as 'git archive' writes them (group-
# writable, 0664 and 0775), then the package workflow of the README. The
# packages land in BUILD_DIR/debian-packages/ for the tests that check
# them.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export_dir=$build_dir/debian-package-source
out=$build_dir/debian-packages
log=$build_dir/debian-package-build.log

rm -rf "$out" "$export_dir"
mkdir -p "$export_dir" "$out"
if git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
	# the tracked and new files as they are now, uncommitted changes included
	git -C "$source_dir" ls-files -z --cached --others --exclude-standard \
		| (cd "$source_dir" && tar --null -T - --ignore-failed-read --mode=g+w -cf -) \
		| tar -C "$export_dir" -xf -
else
	cp -a "$source_dir/." "$export_dir"
fi

export CMAKE_BUILD_PARALLEL_LEVEL=4
(cd "$export_dir" && cmake --workflow --preset package) > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
cp "$export_dir"/build-package/packages/*deb "$out"
ls "$out"
