#!/usr/bin/env bash
# memcheck.sh STATUS COMMAND...: runs COMMAND under valgrind's memcheck and
# passes when valgrind reports no error and COMMAND exits with STATUS.
set -uo pipefail

options=(--quiet --suppressions="$(cd "$(dirname "$0")" && pwd)/loader.supp" --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
         --errors-for-leak-kinds=definite --track-origins=yes)

expected=$1
shift

# binds need a root directory that is a mount point, which a chroot's is not
for arg; do
	[[ $arg == --bind || $arg == --ro-bind ]] || continue
	probe=$(unshare --mount --propagation private true 2>&1 \
	        || unshare --user --map-root-user --mount --propagation private true 2>&1)
	if [[ $probe == *"Invalid argument"* ]]; then
		echo "memcheck.sh: Skipped"
		echo "the root directory is not a mount point (a chroot), so no bind can be made: enter the chroot with its directory made a mount point ('mount --bind DIR DIR')"
		echo "[  SKIPPED ] $*"
		exit 0
	fi
	break
done
valgrind "${options[@]}" "$@"
status=$?
if (( status == 99 )); then
	echo "memcheck reported errors" >&2
	exit 1
fi
if (( status != expected )); then
	echo "exit status $status, expected $expected" >&2
	exit 1
fi
