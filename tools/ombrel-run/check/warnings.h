#pragma once

/*
 * The report's warnings, placed in one text: kept up to a limit, since a
 * hostile text can hold one every few bytes, and counted beyond it
 */

#include <string>

#include <ombrel-run/check/check_report.h>
#include <ombrel-run/check/place.h>

struct Warnings
{
	Check_report &report;
	char const   *end;      /* of the text */
	Locator       locator;
	unsigned long max;      /* warnings kept, 0: all */

	Warnings(Check_report &report, char const *text, unsigned long len, unsigned long max)
	: report(report), end(text + len), locator(text, len), max(max) { }

	/* beyond the limit, warnings are counted only */
	bool full() const { return max && report.diagnostics.size() >= max; }

	void warn(Place const &at, std::string message, std::string hint = "")
	{
		if (full())
			report.unlisted_warnings++;
		else
			report.diagnostics.push_back({ Diagnostic::WARNING, at, std::move(message), std::move(hint) });
	}

	void warn(char const *at, std::string message, std::string hint = "")
	{
		if (full())
			report.unlisted_warnings++;
		else
			warn(locator.at(at), std::move(message), std::move(hint));
	}
};
