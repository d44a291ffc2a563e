#!/usr/bin/env bash
# memcheck.sh STATUS COMMAND...: runs COMMAND under valgrind's memcheck and
# passes when valgrind reports no error and COMMAND exits with STATUS.
#
# memcheck.sh --namespace LAUNCHER RUN_COMMAND BIND STATUS COMMAND...: the
# same inside a namespace that LAUNCHER makes with --bind BIND, for
# valgrind versions that do not know the mount calls the launcher makes:
# the component RUN_COMMAND runs valgrind there.
set -uo pipefail

options=(--quiet --suppressions="$(cd "$(dirname "$0")" && pwd)/loader.supp" --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
         --errors-for-leak-kinds=definite --track-origins=yes)

if [[ $1 == --namespace ]]; then
	launcher=$2 run_command=$3 bind=$4
	shift 4
	expected=$1
	shift
	config=$(mktemp)
	trap 'rm -f "$config"' EXIT
	{
		printf '<config><arg value="%s"/>' "$(command -v valgrind)"
		for a in "${options[@]}" "$@"; do printf '<arg value="%s"/>' "$a"; done
		printf '</%s>\n' config
	} > "$config"
	"$launcher" --bind "$bind" --config "$config" "$run_command"
else
	expected=$1
	shift
	valgrind "${options[@]}" "$@"
fi
status=$?
if (( status == 99 )); then
	echo "memcheck reported errors" >&2
	exit 1
fi
if (( status != expected )); then
	echo "exit status $status, expected $expected" >&2
	exit 1
fi
