#pragma once

/*
 * The report's warnings, placed in one text: kept up to a limit, since a
 * hostile text can hold one every few bytes, and counted beyond it
 */

#include <algorithm>
#include <string>
#include <vector>

#include <ombrel-run/check/check_report.h>
#include <ombrel-run/check/place.h>

struct Warnings
{
	Check_report &report;
	char const   *end;      /* of the text */
	Locator       locator;
	unsigned long max;      /* warnings kept, 0: all */
	std::vector<std::string> const *accepted = nullptr;  /* kinds that are no warnings here */

	Warnings(Check_report &report, char const *text, unsigned long len, unsigned long max)
	: report(report), end(text + len), locator(text, len), max(max) { }

	/* beyond the limit, warnings are counted only */
	bool full() const { return max && report.diagnostics.size() >= max; }

	static bool earlier(Place const &a, Place const &b)
	{
		return a.line != b.line ? a.line < b.line : a.column < b.column;
	}

	/* whether a warning at 'at' is counted only: the warnings are not told
	 * in document order, yet a limited list holds the first ones */
	bool counted_only(Place const &at) const
	{
		return full() && !earlier(at, report.diagnostics.back().at);
	}

	/*
	 * Whether a warning at 'at' is counted only, and if so counted: a
	 * teller whose message costs more than the check asks first, since a
	 * hostile text draws thousands beyond the limit
	 */
	bool counts_only(char const *kind, Place const &at)
	{
		if (is_accepted(kind)) {
			report.accepted_warnings++;
			return true;
		}
		if (!counted_only(at))
			return false;
		report.unlisted_warnings++;
		return true;
	}

	bool is_accepted(char const *kind) const
	{
		if (accepted)
			for (std::string const &k : *accepted)
				if (k == kind)
					return true;
		return false;
	}

	void warn(char const *kind, Place const &at, std::string message, std::string hint = "")
	{
		if (is_accepted(kind)) {
			report.accepted_warnings++;
			return;
		}
		Diagnostic d { Diagnostic::WARNING, at, std::move(message), std::move(hint), kind };
		if (!max) {
			report.diagnostics.push_back(std::move(d));
			return;
		}
		if (counts_only(kind, at))
			return;

		/* kept in document order, after those at the same place */
		auto &list = report.diagnostics;
		list.insert(std::upper_bound(list.begin(), list.end(), at,
			[] (Place const &p, Diagnostic const &e) { return earlier(p, e.at); }), std::move(d));
		if (list.size() > max) {
			list.pop_back();
			report.unlisted_warnings++;
		}
	}

	void warn(char const *kind, char const *at, std::string message, std::string hint = "")
	{
		warn(kind, locator.at(at), std::move(message), std::move(hint));
	}

	/* a message and hint that are fixed texts, made only when kept */
	void warn(char const *kind, char const *at, char const *message, char const *hint = "")
	{
		Place const place = locator.at(at);
		if (!counts_only(kind, place))
			warn(kind, place, std::string(message), std::string(hint));
	}
};
