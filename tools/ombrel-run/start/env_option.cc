/*
 * Carries --env options from the command line to the component and to the check's report.
 * parse_env_option makes each argument a key and a value, with_env_options writes them as elements
 * behind the configuration's own, and add_env_options mirrors that order in the report. The
 * writing does no escaping and relies on the parser having refused quotes.
 */
#include <algorithm>
#include <cstdlib>

#include <ombrel-run/check/escape.h>
#include <ombrel-run/start/env_option.h>

#include <xml/xml_node.h>

using Ombrel::Xml_node;

namespace {

	/* where a node's text begins and ends, as the reader prints it */
	struct Span : Ombrel::Output
	{
		char const *start = nullptr, *end = nullptr;

		// Keeps pointers into the printed text instead of a copy, so the caller can cut the
		// original at 'end'.
		void out_string(char const *s, unsigned long len) override { start = s; end = s + len; }
	};

	void append(std::vector<char> &text, std::string const &s)
	{
		text.insert(text.end(), s.begin(), s.end());
	}
}


bool parse_env_option(std::string const &argument, Env_option &option, std::string &error)
{
	// The first '=' divides, so A=b=c sets A to "b=c"; "A=" sets an empty value and does not
	// consult the launcher's environment.
	size_t const equals = argument.find('=');
	option.key = argument.substr(0, equals);
	if (option.key.empty()) {
		error = "option '--env' needs KEY=VALUE or KEY, not '" + argument + "'";
		return false;
	}
	if (equals != std::string::npos)
		option.value = argument.substr(equals + 1);
	else if (char const *own = getenv(option.key.c_str()))
		option.value = own;
	else {
		error = "option '--env " + argument + "': " + argument + " is not set in the environment of "
		        "ombrel-run; give a value with --env " + argument + "=VALUE";
		return false;
	}
	if (option.entry().find('"') != std::string::npos) {
		error = "option '--env " + option.key + "': " + quoted(option.entry()) + " holds a '\"', "
		        "which no configuration value can hold";
		return false;
	}
	return true;
}


std::vector<char> with_env_options(char const *text, unsigned long len,
                                   std::vector<Env_option> const &options)
{
	std::vector<char> result;
	append(result, "<config>");

	if (text) {
		Xml_node const root(text, len);
		char const *const content = root.start_tag().next_token().start();
		// Starting at 'content' means a root without sub-nodes contributes nothing. The original
		// root tag is replaced by <config>, and what follows the last sub-node is dropped:
		// <c><a/>x</c> yields <config><a/> before the options.
		char const *read_up_to = content;
		root.visit_sub_nodes([&] (Xml_node const &node) {
			Span span;
			node.print_text(span);
			read_up_to = span.end; });
		result.insert(result.end(), content, std::max(content, read_up_to));
	}

	for (Env_option const &o : options)
		append(result, "<env key=\"" + o.key + "\" value=\"" + o.value + "\"/>");
	append(result, "</config>");
	return result;
}


void add_env_options(Check_report &report, std::vector<Env_option> const &options,
                     unsigned long max_warnings)
{
	// Taken before the loop appends, so the search covers the configuration's entries and not
	// earlier options.
	unsigned long const configured = report.environ.size();
	for (Env_option const &o : options) {
		report.environ.push_back(o.entry());
		report.environ_from_options++;

		// The '=' belongs to the prefix, so that key PATH does not match an entry PATHS=x.
		std::string const prefix = o.key + "=";
		unsigned long index = 0;
		while (index < configured && report.environ[index].substr(0, prefix.size()) != prefix)
			index++;
		if (index == configured)
			continue;

		Place at { };
		for (Sub_node const &n : report.sub_nodes)
			if (n.vector == Sub_node::ENVIRON && n.index == index)
				at = n.at;

		// The limit is compared with all diagnostics listed so far, not just those added here.
		if (max_warnings && report.diagnostics.size() >= max_warnings) {
			report.unlisted_warnings++;
		} else {
			Diagnostic d { Diagnostic::WARNING, at,
				"environ[" + std::to_string(index) + "] sets " + quoted(o.key) + ", which --env "
				+ quoted(o.entry()) + " sets again after it, and getenv returns the first",
				"leave the key out of the configuration for --env to set it" };
			auto const later = std::find_if(report.diagnostics.begin(), report.diagnostics.end(),
				[&] (Diagnostic const &e) {
					return e.at.line > at.line || (e.at.line == at.line && e.at.column > at.column); });
			report.diagnostics.insert(later, d);
		}
		// Only CLEAN is raised, so any other status stands; an unlisted warning raises it too.
		if (report.status == Check_report::CLEAN)
			report.status = Check_report::WARNINGS;
	}
}
