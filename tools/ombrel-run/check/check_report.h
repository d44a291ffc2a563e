#pragma once

/* What the configuration check finds, for the text and the JSON report */

#include <string>
#include <vector>

#include <ombrel-run/check/c_string_list.h>
#include <ombrel-run/check/place.h>
#include <ombrel-run/check/sub_node_list.h>

struct Diagnostic
{
	enum Severity { WARNING, ERROR };

	Severity    severity;
	Place       at;
	std::string message;
	std::string hint;      /* how to mend it, may be empty */
	char const *kind = ""; /* of a warning: its name in warning_kinds */
};

struct Check_report
{
	enum Status { CLEAN = 0, WARNINGS = 1, MALFORMED = 125 };

	std::string file;      /* as messages name it */
	Status      status = CLEAN;

	std::string root;      /* the configuration element's name */
	Place       root_at;
	Sub_node_list sub_nodes { };     /* read again from the text, which outlives the report */

	Place         walk_end;          /* where the walk over the sub-nodes ends */
	bool          walk_complete = true;
	unsigned long unread = 0;        /* elements after an early end */

	std::vector<Diagnostic> diagnostics;   /* in document order */
	unsigned long unlisted_warnings = 0;   /* beyond the limit asked for */
	unsigned long accepted_warnings = 0;   /* of the kinds accepted: neither listed nor counted */

	/* what main receives and the log receives (the log only when asked for) */
	C_string_list argv { }, environ { };
	std::vector<std::string> log;
	bool default_argv = false;
	unsigned long environ_from_options = 0;  /* the last of 'environ', from --env */

	/* with --isolate, what the component will see: "PATH: what is there" each */
	std::vector<std::string> isolated_view { };

	/* the report on a file that cannot be read, for 'why' */
	static Check_report unreadable(std::string const &file, std::string const &why)
	{
		Check_report r;
		r.file   = file;
		r.status = MALFORMED;
		r.diagnostics.push_back({ Diagnostic::ERROR, { }, "cannot read: " + why, "" });
		return r;
	}

	unsigned long warnings() const
	{
		unsigned long n = 0;
		for (Diagnostic const &d : diagnostics)
			n += d.severity == Diagnostic::WARNING;
		return n + unlisted_warnings;
	}
};
