#include <algorithm>
#include <optional>

#include <ombrel-run/check/builder_run.h>
#include <ombrel-run/check/check_configuration.h>
#include <ombrel-run/check/config_problem.h>
#include <ombrel-run/check/string_warnings.h>
#include <ombrel-run/check/sub_node_walk.h>

using Ombrel::Xml_node;
using Ombrel::Xml_attribute;

namespace {

	/* the report on a text whose configuration node the reader refuses */
	void check_malformed(Check_report &report, Warnings &w, char const *text, unsigned long len)
	{
		Config_problem problem;
		check_config(text, len, problem);
		report.status = Check_report::MALFORMED;
		report.diagnostics.push_back({ Diagnostic::ERROR,
			problem.at ? w.locator.at(problem.at) : Place { }, problem.message, problem.hint });
	}

	/* what main and the log receive, from the builder itself, and the entries of the options */
	void take_built(Check_report &report, Xml_node const &node,
	                std::vector<std::string> const &from_options)
	{
		Builder_result built = run_builder(node);
		report.argv         = std::move(built.argv);
		report.environ      = std::move(built.environ);
		report.log          = std::move(built.log);
		report.default_argv = built.default_argv;
		for (std::string const &entry : from_options)
			report.environ.push_back(entry);
		report.environ_from_options = from_options.size();
	}

	/*
	 * The walk's diagnostics and, from 'walked' on, those of the built
	 * strings, in document order, the walk's first at one place: both runs
	 * are nearly always in document order, so merged they are; else (a
	 * broken tag's problem placed past what follows it, a key set again
	 * told last) sorted
	 */
	void order_diagnostics(Check_report &report, size_t walked)
	{
		auto const earlier = [] (Diagnostic const &a, Diagnostic const &b) {
			return Warnings::earlier(a.at, b.at); };
		auto const begin = report.diagnostics.begin(), middle = begin + (long)walked,
		           end = report.diagnostics.end();
		if (std::is_sorted(begin, middle, earlier) && std::is_sorted(middle, end, earlier))
			std::inplace_merge(begin, middle, end, earlier);
		else
			std::stable_sort(begin, end, earlier);
	}
}


std::optional<Xml_node> read_configuration_node(char const *text, unsigned long len)
{
	std::optional<Xml_node> node;
	if (len < Xml_node::Token::MAX_TEXT_LEN) {
		try { node.emplace(text, len); }
		catch (Xml_attribute::Invalid_syntax) { }
	}
	return node;
}


Check_report check_configuration(std::string const &file, char const *text,
                                 unsigned long len, Check_limits const &limits,
                                 std::vector<std::string> const &from_options)
{
	return check_configuration(file, text, len, read_configuration_node(text, len), limits,
	                           from_options);
}


Check_report check_configuration(std::string const &file, char const *text, unsigned long len,
                                 std::optional<Xml_node> const &node, Check_limits const &limits,
                                 std::vector<std::string> const &from_options)
{
	Check_report report;
	report.file = file;
	Warnings w(report, text, len, limits.max_warnings);
	w.accepted = &limits.accepted;

	if (!node) {
		check_malformed(report, w, text, len);
		return report;
	}

	Root const root = check_root(w, *node, text);
	Sub_node_walk walk(w, root, text, len);
	walk.walk(*node);
	walk.check_end(root, text, len, limits.list_sub_nodes);
	tell_after_root(w, report.root, root.end());

	size_t const walked = report.diagnostics.size();
	take_built(report, *node, from_options);
	check_strings(w, walk.nodes, report.argv, report.environ, report.environ_from_options,
	              text, len, limits.privileged);
	if (limits.list_sub_nodes)
		report.sub_nodes = std::move(walk.nodes);

	order_diagnostics(report, walked);
	report.status = report.warnings() ? Check_report::WARNINGS : Check_report::CLEAN;
	return report;
}
