#pragma once

/*
 * The configuration check: what vireon.lib.so will make of a text
 *
 * The walk over the sub-nodes is the reader's, the rule for which one
 * takes a slot is the builder's Node_slot, and argv, environ and the log
 * lines come from running the real builder on the text (a normal run,
 * which shows no log lines, takes argv and environ from the sub-nodes'
 * texts the walk meets, as the builder copies them). What the reader
 * passes over in silence is walked here and named, with its place.
 */

#include <string>

#include <ombrel-run/check/check_report.h>

/*
 * What a normal run needs of the report is less than --check shows: no
 * listing of the sub-nodes, and warnings only up to a number, since a
 * hostile text can hold one every few bytes. Counted they all are.
 */
struct Check_limits
{
	bool          list_sub_nodes = true;
	unsigned long max_warnings   = 0;     /* 0: every one */
	bool          builder_log    = true;  /* the lines the builder writes, in 'log': the
	                                         * builder runs; without, argv and environ
	                                         * come from the sub-nodes' texts */
	bool          privileged     = false; /* the run has rights its real user lacks (a set-uid
	                                       * or file-capability start): variables that make
	                                       * a process load code are told */
	bool          vectors        = true;  /* argv and environ in the report: without the
	                                       * builder's run they are checked in place, and
	                                       * a start that shows neither leaves them out */
};

/* 'file' names the text in messages; the builder's log is handed back to
 * 'log_fd' afterwards */
Check_report check_configuration(std::string const &file, char const *text,
                                 unsigned long len, int log_fd, Check_limits const &limits = { });
