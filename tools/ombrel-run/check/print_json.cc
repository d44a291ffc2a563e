#include <nlohmann/json.hpp>

#include <ombrel-run/check/escape.h>
#include <ombrel-run/check/print_report.h>

using nlohmann::ordered_json;

namespace {

	/* configuration bytes need not be UTF-8: the text with every invalid
	 * sequence replaced by U+FFFD when written, and the bytes themselves */
	ordered_json bytes(std::string const &s)
	{
		return { { "text", s }, { "hex", hex(s) } };
	}

	ordered_json place(Place const &at)
	{
		if (!at.known())
			return nullptr;
		return { { "line", at.line }, { "column", at.column } };
	}

	ordered_json byte_list(std::vector<std::string> const &strings)
	{
		ordered_json list = ordered_json::array();
		for (std::string const &s : strings)
			list.push_back(bytes(s));
		return list;
	}
}


void print_json_report(Check_report const &report, FILE *out)
{
	ordered_json doc;
	doc["file"]   = report.file;
	doc["status"] = (int)report.status;

	ordered_json diagnostics = ordered_json::array();
	for (Diagnostic const &d : report.diagnostics)
		diagnostics.push_back({
			{ "severity", d.severity == Diagnostic::ERROR ? "error" : "warning" },
			{ "place",    place(d.at) },
			{ "message",  d.message },
			{ "hint",     d.hint.empty() ? ordered_json(nullptr) : ordered_json(d.hint) } });

	if (report.status != Check_report::MALFORMED) {
		doc["root"] = { { "name", report.root }, { "place", place(report.root_at) } };

		ordered_json nodes = ordered_json::array();
		for (Sub_node const &n : report.sub_nodes)
			nodes.push_back({
				{ "name",  n.name },
				{ "place", place(n.at) },
				{ "slot",  n.vector == Sub_node::NONE ? ordered_json(nullptr) : ordered_json(n.slot()) },
				{ "why",   n.why ? ordered_json(n.why) : ordered_json(nullptr) },
				{ "log",   n.log } });
		doc["sub_nodes"] = nodes;
		doc["walk"] = { { "complete", report.walk_complete }, { "end", place(report.walk_end) },
		                { "unread", report.unread } };
	}
	doc["diagnostics"] = diagnostics;

	if (report.status != Check_report::MALFORMED) {
		doc["argv"]         = byte_list(report.argv);
		doc["default_argv"] = report.default_argv;
		doc["environ"]      = byte_list(report.environ);
		if (report.environ_from_options)
			doc["environ_from_options"] = report.environ_from_options;
		doc["log"]          = byte_list(report.log);
	}

	std::string const text = doc.dump(2, ' ', false, ordered_json::error_handler_t::replace);
	fprintf(out, "%s\n", text.c_str());
}
