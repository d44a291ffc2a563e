#pragma once

/* Text passed over between markup, told once per stretch */

#include <algorithm>
#include <cstdint>
#include <cstring>

/*
 * The first byte of [from, to) that is more than whitespace, or null.
 * A CR counts as whitespace here: only inside a tag does it change
 * anything.
 */
inline char const *first_text(char const *from, char const *to)
{
	/* the four as bits of a word, tested with one shift a byte */
	constexpr uint64_t white = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
	for (char const *p = from; p < to; p++)
		if ((unsigned char)*p > ' ' || !(white >> (unsigned char)*p & 1))
			return p;
	return nullptr;
}


/*
 * Text told once per stretch; the characters of a broken tag or of a
 * declaration, which have their own message, are not text
 */
struct Text_teller
{
	char const *quiet_until = nullptr;
	bool        told = false;

	/* where text worth telling begins in [from, to), or null */
	char const *text(char const *from, char const *to)
	{
		if (told)
			return nullptr;
		char const *at = first_text(std::max(from, std::min(quiet_until ? quiet_until : from, to)), to);
		told = at != nullptr;
		return at;
	}

	/*
	 * The markup at 'at' runs to its first '>' outside quotes, as long as
	 * no '<' comes first, which no value holds and where the next markup
	 * begins; else to its first '>'. Each stretch between two '<' is
	 * searched once.
	 */
	void markup_at(char const *at, char const *end)
	{
		/* still inside the last one: its '>' was searched already */
		if (quiet_until && at < quiet_until)
			return;
		char quote = 0;
		for (char const *p = at + 1; p < end && *p != '<'; p++) {
			if (quote)
				quote = *p == quote ? 0 : quote;
			else if (*p == '"' || *p == '\'')
				quote = *p;
			else if (*p == '>') {
				quiet_until = p + 1;
				return;
			}
		}
		char const *close = (char const *)memchr(at, '>', (size_t)(end - at));
		quiet_until = close ? close + 1 : end;
	}

	/* the words of an unclosed comment run to the next '<' */
	void unclosed_comment_at(char const *at, char const *end)
	{
		char const *next = (char const *)memchr(at + 1, '<', (size_t)(end - at - 1));
		quiet_until = next ? next : end;
	}
};
