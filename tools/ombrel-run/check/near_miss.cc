#include <algorithm>
#include <cstring>
#include <string>

#include "near_miss.h"

namespace {

	char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

	/* one letter added, dropped or changed, or two neighbours swapped */
	bool one_edit_apart(std::string_view a, std::string_view b)
	{
		if (a.size() > b.size())
			std::swap(a, b);
		if (b.size() - a.size() > 1)
			return false;

		size_t i = 0;
		while (i < a.size() && a[i] == b[i])
			i++;
		if (i == a.size())
			return true;  /* equal, or one letter added at the end */

		if (a.size() < b.size())
			return a.substr(i) == b.substr(i + 1);
		return a.substr(i + 1) == b.substr(i + 1)
		    || (i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i]
		        && a.substr(i + 2) == b.substr(i + 2));
	}
}


char const *near_miss(std::string_view name, std::initializer_list<char const *> words)
{
	std::string folded(name);
	std::transform(folded.begin(), folded.end(), folded.begin(), lower);

	for (char const *word : words) {
		if (name == word)
			return nullptr;
		if (folded.size() >= 2 && one_edit_apart(folded, word))
			return word;
	}
	return nullptr;
}
