#include <algorithm>
#include <cstring>
#include <string>

#include "near_miss.h"

namespace {

	char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

	/* edit distance with swaps of neighbours, capped: the words are short */
	unsigned distance(std::string const &a, std::string const &b)
	{
		size_t const n = a.size(), m = b.size();
		if (n > m + 2 || m > n + 2)
			return 3;

		unsigned d[16][16];
		if (n >= 16 || m >= 16)
			return 3;
		for (size_t i = 0; i <= n; i++) d[i][0] = (unsigned)i;
		for (size_t j = 0; j <= m; j++) d[0][j] = (unsigned)j;
		for (size_t i = 1; i <= n; i++)
			for (size_t j = 1; j <= m; j++) {
				unsigned const cost = a[i - 1] == b[j - 1] ? 0 : 1;
				d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
				if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
					d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
			}
		return d[n][m];
	}
}


char const *near_miss(std::string_view name, std::initializer_list<char const *> words)
{
	std::string folded(name);
	std::transform(folded.begin(), folded.end(), folded.begin(), lower);

	for (char const *word : words) {
		if (name == word)
			return nullptr;
		size_t const n = strlen(word);
		if (folded.size() >= 2 && folded.size() + 1 >= n && folded.size() <= n + 1
		    && distance(folded, word) <= 1)
			return word;
	}
	return nullptr;
}
