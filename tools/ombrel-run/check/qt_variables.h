#pragma once

/*
 * Qt's own environment variables and the syntax Qt reads their values in:
 * one table, in qt_variables.cc, with its source. A value Qt cannot read
 * is dropped in silence or read as something else (QT_SCALE_FACTOR=1,5,
 * QT_LOGGING_RULES separated by commas, QT_DEBUG_PLUGINS=true), and a
 * misspelt name is never read at all.
 */

#include <string_view>

#include <ombrel-run/check/finding.h>

/* what the entry KEY=VALUE shows of Qt's variables; its 'what' follows
 * "environ[1] is \"...\": " */
Finding qt_variable_problem(std::string_view key, std::string_view value);

/* the platform names of a QT_QPA_PLATFORM value: "wayland;xcb:option" holds two */
template <typename FN>
void for_each_qt_platform(std::string_view value, FN const &fn)
{
	while (!value.empty()) {
		size_t const end = value.find(';');
		std::string_view const one = value.substr(0, end);
		std::string_view const name = one.substr(0, one.find(':'));
		if (!name.empty())
			fn(name);
		if (end == std::string_view::npos)
			break;
		value.remove_prefix(end + 1);
	}
}
