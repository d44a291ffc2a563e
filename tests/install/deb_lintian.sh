#!/usr/bin/env bash
# lintian finds no error in the Debian packages deb_build.sh made.
set -euo pipefail
build_dir=$1
debs=("$build_dir"/debian-packages/*.deb)
# lintian refuses to run as root unless told that it is meant
lintian --allow-root --fail-on error --info "${debs[@]}"
echo "lintian: no errors in ${debs[*]##*/}"
