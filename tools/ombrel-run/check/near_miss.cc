#include <algorithm>
#include <cstring>
#include <string>

#include <ombrel-run/check/near_miss.h>

namespace {

	char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
}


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


char const *near_miss(std::string_view name, std::initializer_list<char const *> words)
{
	if (name.size() < 2)
		return nullptr;

	std::string folded;
	for (char const *word : words) {
		std::string_view const w = word;
		if (name == w)
			return nullptr;
		/* one edit changes the length by one at most */
		if (name.size() > w.size() + 1 || w.size() > name.size() + 1)
			continue;
		if (folded.empty()) {
			folded = name;
			std::transform(folded.begin(), folded.end(), folded.begin(), lower);
		}
		if (one_edit_apart(folded, w))
			return word;
	}
	return nullptr;
}
