#!/usr/bin/env bash
# skip_summary.sh BUILD_DIR: after a ctest run (CTestCustom.cmake runs it),
# how many tests were skipped for each reason. ctest itself lists skipped
# tests by name alone; the reasons, the message after GoogleTest's
# "Skipped", are in ctest's log of the run.
# (ctest renames the log of the run from its .tmp name after this runs)
log=$(ls -t "$1"/Testing/Temporary/LastTest{,_*}.log{.tmp,} 2>/dev/null | head -1)
[[ -n $log ]] || exit 0
awk '
	/^Output:$/                 { reason = ""; taking = 0; next }
	/: Skipped$/ && !taking     { taking = 1; next }
	taking && /^(\[  SKIPPED \]|Google Test trace:)/ { taking = 0; next }
	taking                      { reason = reason (reason == "" ? "" : " ") $0; next }
	/^Skip regular expression found in output/ {
		if (reason == "") reason = "(no reason given)"
		if (length(reason) > 200) reason = substr(reason, 1, 197) "..."
		count[reason]++; total++
	}
	END {
		if (!total) exit
		printf "\n%d test(s) skipped, by reason (ctest -V -R NAME shows one):\n", total
		fflush()
		for (r in count) printf "%6d  %s\n", count[r], r | "sort -rn"
		close("sort -rn")
	}' "$log"
