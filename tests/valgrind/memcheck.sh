#!/usr/bin/env bash
# memcheck.sh STATUS COMMAND...: runs COMMAND under valgrind's memcheck and
# passes when valgrind reports no error and COMMAND exits with STATUS.
set -uo pipefail

options=(--quiet --suppressions="$(cd "$(dirname "$0")" && pwd)/loader.supp" --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
         --errors-for-leak-kinds=definite --track-origins=yes)

expected=$1
shift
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
