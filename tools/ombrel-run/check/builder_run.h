#pragma once

/*
 * The real builder run on a configuration inside the launcher: what main
 * receives and what the builder writes on the log, in order
 */

#include <string>
#include <vector>

#include <xml/xml_node.h>

#include <ombrel-run/check/c_string_list.h>

struct Builder_result
{
	C_string_list argv;                /* as main receives it, the default included */
	C_string_list environ;             /* the builder's own strings */
	std::vector<std::string> log;      /* one entry per message */
	bool default_argv = false;         /* no <arg> took a slot */
};

/*
 * The log is caught while the builder runs, and goes where it went
 * afterwards. Like the component, the check stops the process when memory
 * runs out while the vectors are built.
 */
Builder_result run_builder(Ombrel::Xml_node const &config);
