#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/print_report.h>

namespace {

	// The place must be known: an unknown one would print as 0:0, where diagnostic_line leaves the
	// numbers out.
	std::string located(std::string const &file, Place const &at)
	{
		return visible(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
	}

	/* the last 'from_options' strings came from the command line; 'Strings'
	 * is the list of main's strings or of log lines */
	template <typename Strings>
	void print_strings(FILE *out, char const *title, char const *name,
	                   Strings const &strings, size_t from_options = 0)
	{
		fprintf(out, "%s\n", title);
		if (strings.empty())
			fprintf(out, "  (none)\n");
		// With 5 strings and 2 from options, i + 2 >= 5 first holds at i = 3, so the last two are
		// marked; with 0 it never holds.
		for (size_t i = 0; i < strings.size(); i++)
			fprintf(out, "  %s[%zu] = %s%s\n", name, i, quoted(strings[i]).c_str(),
			        i + from_options >= strings.size() ? "  (--env)" : "");
	}
}


std::string diagnostic_line(std::string const &file, Diagnostic const &d)
{
	std::string line = "ombrel-run: " + visible(file) + ":";
	if (d.at.known())
		line += std::to_string(d.at.line) + ":" + std::to_string(d.at.column) + ":";
	line += d.severity == Diagnostic::ERROR ? " error: " : " warning: ";
	line += d.message;
	if (!d.hint.empty())
		line += "; " + d.hint;
	if (*d.kind)
		line += std::string(" [-W") + d.kind + "]";
	return line;
}


void print_diagnostics(Check_report const &report, FILE *out)
{
	for (Diagnostic const &d : report.diagnostics)
		fprintf(out, "%s\n", diagnostic_line(report.file, d).c_str());
	// These were counted without a Diagnostic being stored, so only their number can be told.
	if (report.unlisted_warnings)
		fprintf(out, "ombrel-run: %s: warning: %lu more warnings not shown; --check shows them all\n",
		        visible(report.file).c_str(), report.unlisted_warnings);
}


void print_text_report(Check_report const &report, FILE *out)
{
	if (report.status == Check_report::MALFORMED) {
		print_diagnostics(report, out);
		return;
	}

	std::string const &f = report.file;
	fprintf(out, "%s<%s> is the configuration\n", located(f, report.root_at).c_str(),
	        report.root.c_str());
	report.sub_nodes.for_each(report.log, [&] (Sub_node const &n) {
		if (n.vector != Node_slot::NONE)
			fprintf(out, "%s<%s> takes %s\n", located(f, n.at).c_str(), n.name.c_str(), n.slot().c_str());
		else
			fprintf(out, "%s<%s> takes no slot: %s\n", located(f, n.at).c_str(), n.name.c_str(),
			        n.why);
	});
	if (report.walk_complete)
		fprintf(out, "%sthe sub-nodes end here\n", located(f, report.walk_end).c_str());
	else
		fprintf(out, "%sthe walk over the sub-nodes ends here: %lu element%s after it not read\n",
		        located(f, report.walk_end).c_str(), report.unread, report.unread == 1 ? "" : "s");

	print_diagnostics(report, out);

	print_strings(out, report.default_argv ? "argv as main receives it (the default: no <arg> takes a slot):"
	                                       : "argv as main receives it:", "argv", report.argv);
	print_strings(out, "environ as main receives it:", "environ", report.environ,
	              report.environ_from_options);
	print_strings(out, "log lines the builder writes, in order:", "log", report.log);
	if (!report.isolated_view.empty()) {
		fprintf(out, "what the component sees under --isolate:\n");
		for (std::string const &line : report.isolated_view)
			fprintf(out, "  %s\n", printable(line).c_str());  /* its names are the host's, unescaped */
	}

	unsigned long const n = report.warnings(), accepted = report.accepted_warnings;
	std::string const also = !accepted ? "" : " (" + std::to_string(accepted) + " of the kinds accepted not told)";
	if (n == 0)
		fprintf(out, "no warnings%s\n", also.c_str());
	else
		fprintf(out, "%lu warning%s%s\n", n, n == 1 ? "" : "s", also.c_str());
}
