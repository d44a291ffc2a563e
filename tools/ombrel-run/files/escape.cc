#include <ombrel-run/files/escape.h>

namespace { char const digits[] = "0123456789abcdef"; }

std::string quoted(std::string_view s)
{
	return "\"" + visible(s) + "\"";
}


namespace {

	std::string escaped(std::string_view s, bool quotes_and_backslashes)
	{
		std::string out;
		for (unsigned char c : s) {
			switch (c) {
			case '\n': out += "\\n";  continue;
			case '\t': out += "\\t";  continue;
			case '\r': out += "\\r";  continue;
			case '"':  if (quotes_and_backslashes) { out += "\\\""; continue; } break;
			case '\\': if (quotes_and_backslashes) { out += "\\\\"; continue; } break;
			}
			if (c >= 0x20 && c < 0x7f)
				out += (char)c;
			else {
				out += "\\x";
				out += digits[c >> 4];
				out += digits[c & 15];
			}
		}
		return out;
	}
}


std::string visible(std::string_view s)   { return escaped(s, true); }
std::string printable(std::string_view s) { return escaped(s, false); }


std::string hex(std::string_view s)
{
	std::string out;
	out.reserve(s.size() * 2);
	for (unsigned char c : s) {
		out += digits[c >> 4];
		out += digits[c & 15];
	}
	return out;
}


std::string quoted_excerpt(std::string_view s)
{
	size_t const shown = 64;
	if (s.size() <= 2 * shown)
		return quoted(s);
	return quoted(s.substr(0, shown)) + "... (" + std::to_string(s.size()) + " bytes)";
}
