#!/usr/bin/env bash
# Makes the Debian package with cpack, unpacks it into a scratch root and
# starts the example component from there with the packaged launcher.
build_dir=$1
source "$(dirname "$0")/common.sh"

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" \
	|| { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb --info "$deb" | grep -E "Package|Version|Depends"
dpkg-deb -x "$deb" "$scratch/root"

for file in usr/bin/ombrel-run usr/include/vireon/xml/xml_node.h usr/include/vireon/platform/libc_env.h \
            usr/share/man/man1/ombrel-run.1 usr/share/doc/vireon/LICENSE; do
	[[ -e "$scratch/root/$file" ]] || { echo "the package lacks /$file" >&2; exit 1; }
done
[[ -n $(find "$scratch/root" -name vireon.pc) ]] || { echo "the package lacks vireon.pc" >&2; exit 1; }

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
