#!/usr/bin/env bash
# Unpacks the Debian packages deb_build.sh made into a scratch root, checks
# which package holds what, starts the example component from there with
# the packaged launcher, builds the packaged examples' sources against the
# unpacked tree and shows vireon.lib.so's frames in gdb through
# vireon-dbgsym.
build_dir=$1
source "$(dirname "$0")/common.sh"

multiarch=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for package in vireon vireon-dev vireon-dbgsym; do
	deb=$(ls "$build_dir"/debian-packages/${package}_*.deb)
	dpkg-deb --info "$deb" | grep -E "Package|Version|Depends|Recommends"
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
	usr/share/doc/vireon/changelog.gz usr/share/vireon/valgrind/loader.supp
in_package vireon-dev usr/include/vireon/xml/xml_node.h usr/include/vireon/platform/libc_env.h \
	"$multiarch/pkgconfig/vireon.pc" "$multiarch/cmake/vireon/vireonConfig.cmake" \
	"$multiarch/libombrel_platform.so" usr/share/doc/vireon-dev/copyright
in_package vireon-dev usr/share/vireon/examples/CMakeLists.txt usr/share/vireon/examples/hello/hello.cc \
	usr/share/vireon/examples/qt/paint.cc usr/share/vireon/examples/qt/CMakeLists.txt
[[ $(dpkg-deb --field "$build_dir"/debian-packages/vireon_*.deb Recommends) == bubblewrap ]] \
	|| { echo "vireon does not recommend bubblewrap, which --isolate needs" >&2; exit 1; }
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

# valgrind, given the packaged suppressions as the README shows, finds
# no error in the packaged example's start (the memcheck tests show what
# the same file suppresses)
if command -v valgrind > /dev/null; then
	valgrind --quiet --error-exitcode=99 --suppressions="$root/share/vireon/valgrind/loader.supp" \
		"$root/bin/ombrel-run" --config "$root/share/vireon/examples/hello/config.xml" \
		"$(find "$root" -name hello.lib.so)" > /dev/null
	echo "valgrind: no errors with the packaged suppressions"
else
	echo "valgrind not found: the packaged suppressions are not tried (bash .ci/install-deps --valgrind)"
fi

# the packaged examples' sources build against the unpacked packages, and
# their tests pass (the Qt example's where Qt is installed)
cmake -S "$root/share/vireon/examples" -B "$scratch/examples" -DCMAKE_PREFIX_PATH="$root" > /dev/null
cmake --build "$scratch/examples" -j 4 > /dev/null
ctest --test-dir "$scratch/examples" --output-on-failure
echo "packaged examples built and passed their tests"

# gdb finds vireon.lib.so's symbols in vireon-dbgsym by build ID: a break
# in one of its hidden functions is hit, and the frames, ombrel-run's too,
# name their source lines
if ! command -v gdb > /dev/null; then
	echo "gdb not found: the debug symbols are not tried (bash .ci/install-deps --package)"
	exit 0
fi
trace=$(gdb -nx -batch -iex "set debug-file-directory $root/lib/debug" -ex 'set breakpoint pending on' \
	-ex 'break populate_args_and_env' -ex run -ex bt -ex kill \
	--args "$root/bin/ombrel-run" --config "$root/share/vireon/examples/hello/config.xml" \
	"$(find "$root" -name hello.lib.so)" 2>&1)
if [[ $trace != *"populate_args_and_env (env=..."*"populate_args_and_env.cc:"*" main (argc="*"main.cc:"* ]]; then
	echo "gdb shows no frame of vireon.lib.so with its source line:" >&2
	echo "$trace" >&2
	exit 1
fi
echo "gdb shows vireon.lib.so's frames:"
grep '^#' <<< "$trace"
