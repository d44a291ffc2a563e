#pragma once

/*
 * What the reader passes over in silence, told as warnings with their
 * places: text and markup in front of the configuration element, between
 * its sub-nodes and behind it, and <arg> and <env> nested too deep.
 */

#include <algorithm>
#include <string>
#include <string_view>

#include <ombrel-run/check/check_report.h>

/* the report's warnings, placed in one text */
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

	void warn(Place const &at, std::string message, std::string hint = "")
	{
		Diagnostic d { Diagnostic::WARNING, at, std::move(message), std::move(hint) };
		if (!max) {
			report.diagnostics.push_back(std::move(d));
			return;
		}
		if (counted_only(at)) {
			report.unlisted_warnings++;
			return;
		}

		/* kept in document order, after those at the same place */
		auto &list = report.diagnostics;
		list.insert(std::upper_bound(list.begin(), list.end(), at,
			[] (Place const &p, Diagnostic const &e) { return earlier(p, e.at); }), std::move(d));
		if (list.size() > max) {
			list.pop_back();
			report.unlisted_warnings++;
		}
	}

	void warn(char const *at, std::string message, std::string hint = "")
	{
		warn(locator.at(at), std::move(message), std::move(hint));
	}

	void unclosed_comment(char const *at);

	/* a '<' that begins no tag, where 'what' says what becomes of it */
	void not_a_tag(char const *at, std::string_view what);
};

/* [text, root_at) in front of the configuration's start tag at 'root_at' */
void tell_before_root(Warnings &w, char const *text, char const *root_at);

/* from 'from' on, inside the configuration <'root'>: what lies in front of
 * the next tag, whose position is returned (null when none follows) */
char const *tell_between_sub_nodes(Warnings &w, std::string const &root,
                                   char const *from, char const *to);

/* [from, to), the content of the sub-node <'parent'> at 'parent_at' */
void tell_nested(Warnings &w, std::string const &parent, char const *parent_at,
                 char const *from, char const *to);

/* [from, end of text) behind the configuration element <'root'> */
void tell_after_root(Warnings &w, std::string const &root, char const *from);
