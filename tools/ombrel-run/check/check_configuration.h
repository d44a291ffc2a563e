#pragma once

/*
 * The configuration check: what vireon.lib.so will make of a text
 *
 * The walk over the sub-nodes is the reader's, the rule for which one
 * takes a slot is the builder's Node_slot, and argv, environ and the log
 * lines come from running the real builder on the text. What the reader
 * passes over in silence is walked here and named, with its place.
 */

#include <optional>
#include <string>
#include <vector>

#include <xml/xml_node.h>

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
	bool          privileged     = false; /* the run has rights its real user lacks (a set-uid
	                                       * or file-capability start): variables that make
	                                       * a process load code are told */
	std::vector<std::string> accepted { }; /* kinds of warning that are none here (--accept) */
};

/*
 * 'file' names the text in messages. 'from_options' are the KEY=VALUE entries that the
 * command line adds to the environment after the configuration's, told
 * with them.
 */
Check_report check_configuration(std::string const &file, char const *text,
                                 unsigned long len, Check_limits const &limits = { },
                                 std::vector<std::string> const &from_options = { });

/* the configuration node of 'text' as the environment hands it over, none
 * where the reader refuses the text */
std::optional<Ombrel::Xml_node> read_configuration_node(char const *text, unsigned long len);

/* the same check, on the node of 'text' read already by 'read_configuration_node':
 * a start reads its configuration once, for the check and for the component */
Check_report check_configuration(std::string const &file, char const *text, unsigned long len,
                                 std::optional<Ombrel::Xml_node> const &node,
                                 Check_limits const &limits,
                                 std::vector<std::string> const &from_options);
