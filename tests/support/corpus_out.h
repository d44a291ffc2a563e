#pragma once

/*
 * With VIREON_CORPUS_OUT set to a directory, the tests write each of their
 * texts there: that is how the fuzzers' seed corpus is made from the tables.
 */

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

inline void save_to_corpus(std::string_view text)
{
	char const *dir = getenv("VIREON_CORPUS_OUT");
	if (!dir)
		return;
	std::string const name = std::string(dir) + "/table-"
	                       + std::to_string(std::hash<std::string_view>()(text));
	std::ofstream(name, std::ios::binary) << text;
}
