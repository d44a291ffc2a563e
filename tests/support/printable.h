#pragma once

/* A test text in C notation, so that a failing case names its input */

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string printable(std::string_view s)
{
	std::string out = "\"";
	for (unsigned char c : s) {
		switch (c) {
		case '\n': out += "\\n";  break;
		case '\t': out += "\\t";  break;
		case '\r': out += "\\r";  break;
		case '"':  out += "\\\""; break;
		case '\\': out += "\\\\"; break;
		default:
			if (c < 32 || c > 126) {
				char hex[8];
				snprintf(hex, sizeof(hex), "\\x%02x", c);
				out += hex;
			} else
				out += (char)c;
		}
	}
	return out + "\"";
}

/* lets GoogleTest show a table case by its text */
#define PRINT_CASE_BY_TEXT(TYPE) \
	[[maybe_unused]] inline void PrintTo(TYPE const &c, std::ostream *os) { *os << printable(c.text); }

/* a case's description as a test name: letters, digits and '_' only */
inline std::string test_name(std::string_view description)
{
	std::string name;
	for (unsigned char c : description)
		name += (c < 128 && isalnum(c)) ? (char)c : '_';
	return name;
}
