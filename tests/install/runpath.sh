#!/usr/bin/env bash
# A user's component that links a library of its own: it finds that
# library in the build tree and installed, no component has a RUNPATH
# entry that the loader would take relative to the current directory,
# and a library planted in the directory it is started in is never loaded.
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
source "$source_dir/common.sh"

build_user_project "$build_dir" "$source_dir/user_project"
cmake --install "$scratch/build" --prefix "$scratch/user" > /dev/null

# every RUNPATH entry absolute or $ORIGIN-relative; an empty one means
# the current directory
status=0
while read -r file; do
	runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
	[[ -z $runpath ]] && continue
	IFS=: read -ra entries <<< "$runpath:"
	for entry in "${entries[@]}"; do
		if [[ $entry != /* && $entry != '$ORIGIN'* ]]; then
			echo "$file: RUNPATH [$runpath] has the entry '$entry', relative to the current directory" >&2
			status=1
		fi
	done
done < <(find "$scratch/build" "$scratch/user" -name '*.lib.so')
((status == 0)) || exit 1

# the library planted where the component starts
mkdir "$scratch/work"
c++ -shared -fPIC -o "$scratch/work/libplanted_probe.so" "$source_dir/user_project/planted_probe.cc"
cp "$scratch/work/libplanted_probe.so" "$scratch/work/libgreeting.so"
printf '<config><arg value="greeter"/></config>' > "$scratch/config.xml"

expected=$'hello from the project\'s own library\nlibplanted_probe.so: not found'
cd "$scratch/work"
for component in "$scratch/build/greeter_with_library.lib.so" "$scratch/user/lib/user/greeter_with_library.lib.so"; do
	expect_output "$expected" "$scratch/prefix/bin/ombrel-run" --config "$scratch/config.xml" "$component"
	if [[ -e planted-library-ran ]]; then
		echo "$component loaded the library planted in the current directory" >&2
		exit 1
	fi
done
