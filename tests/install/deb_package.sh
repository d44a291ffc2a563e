#!/usr/bin/env bash
# Unpacks the Debian packages deb_build.sh made into a scratch root, checks
# which package holds what, and starts the example component from there
# with the packaged launcher.
build_dir=$1
source "$(dirname "$0")/common.sh"

multiarch=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for package in vireon vireon-dev; do
	deb=$(ls "$build_dir"/debian-packages/${package}_*.deb)
	dpkg-deb --info "$deb" | grep -E "Package|Version|Depends"
	dpkg-deb -x "$deb" "$scratch/$package"
	dpkg-deb -x "$deb" "$scratch/root"
done

# in_package PACKAGE FILE...: each FILE is in PACKAGE
in_package() {
	local package=$1 file; shift
	for file; do
		[[ -e "$scratch/$package/$file" || -L "$scratch/$package/$file" ]] \
			|| { echo "$package lacks /$file" >&2; exit 1; }
	done
}
in_package vireon usr/bin/ombrel-run "$multiarch/vireon.lib.so" "$multiarch/libombrel_platform.so.0" \
	usr/share/man/man1/ombrel-run.1.gz usr/share/doc/vireon/LICENSE usr/share/doc/vireon/copyright \
	usr/share/doc/vireon/changelog.gz
in_package vireon-dev usr/include/vireon/xml/xml_node.h usr/include/vireon/platform/libc_env.h \
	"$multiarch/pkgconfig/vireon.pc" "$multiarch/cmake/vireon/vireonConfig.cmake" \
	"$multiarch/libombrel_platform.so" usr/share/doc/vireon-dev/copyright
[[ ! -L "$scratch/vireon/$multiarch/libombrel_platform.so" ]] \
	|| { echo "the runtime package holds the development link libombrel_platform.so" >&2; exit 1; }

# the unpacked tree runs anywhere: its RUNPATHs are relative to the files
while read -r file; do
	runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
	[[ -z $runpath ]] && continue
	IFS=: read -ra entries <<< "$runpath:"
	for entry in "${entries[@]}"; do
		if [[ $entry != '$ORIGIN'* ]]; then
			echo "${file#$scratch/root}: RUNPATH [$runpath] has an entry not relative to the file" >&2
			exit 1
		fi
	done
done < <(find "$scratch/root" -type f \( -name '*.so*' -o -path '*/bin/*' \))

root=$scratch/root/usr
output=$("$root/bin/ombrel-run" --config "$root/share/vireon/examples/hello/config.xml" \
	"$(find "$root" -name hello.lib.so)")
if [[ "$output" != *'argv[2] = "Hello, vireon!"'* ]]; then
	echo "unexpected output of the packaged example: '$output'" >&2
	exit 1
fi
echo "packaged example ran from $scratch/root"
