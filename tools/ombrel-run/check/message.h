#pragma once

/* Messages made of pieces in one allocation: a check can tell many */

#include <initializer_list>
#include <string>
#include <string_view>

inline std::string cat(std::initializer_list<std::string_view> pieces)
{
	size_t n = 0;
	for (std::string_view p : pieces)
		n += p.size();
	std::string s;
	s.reserve(n);
	for (std::string_view p : pieces)
		s.append(p);
	return s;
}
