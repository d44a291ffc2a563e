#pragma once

/*
 * How the builder copies a text into a string block
 *
 * The rule: at most the text's length in characters, stopping after the
 * first NUL, and a NUL after the copy, so the string ends where the text
 * has its first NUL.
 */

#include <cassert>
#include <cstdint>
#include <cstring>

#include <xml/xml_attribute.h>

/* copy 'text' of 'n' characters by the rule: 'dst' has room for n + 1 */
inline void copy_text(char *dst, char const *text, unsigned long n)
{
	/* memccpy copies through the NUL when it meets one */
	if (!memccpy(dst, text, 0, n))
		dst[n] = 0;
}

/*
 * The same for an attribute's value text, in one go: the reader's quoted
 * string ends at the first '"' or NUL, and a NUL belongs to it only right
 * before its closing quote, so a value text holds a NUL at most as its
 * last character. Copying it whole then writes the bytes the rule
 * writes, and behind a final NUL one NUL more, inside the same room.
 * Debug builds check that the text keeps to this.
 */
inline void copy_text(char *dst, Ombrel::Xml_attribute::Value_text t)
{
	assert(t.len < 2 || !memchr(t.start, 0, t.len - 1));

	/*
	 * Most texts are short: up to 16 bytes they are moved as two pieces
	 * of a fixed size that overlap in the middle, inline, as the library
	 * call would after its own dispatch
	 */
	char const *const s = t.start;
	unsigned long const n = t.len;
	auto const move = [&] (auto piece) {
		memcpy(&piece, s, sizeof(piece));
		memcpy(dst, &piece, sizeof(piece));
		memcpy(&piece, s + n - sizeof(piece), sizeof(piece));
		memcpy(dst + n - sizeof(piece), &piece, sizeof(piece));
	};
	if (n > 16)     memcpy(dst, s, n);
	else if (n > 8) move(uint64_t { });
	else if (n > 4) move(uint32_t { });
	else if (n > 2) move(uint16_t { });
	else if (n)     { dst[0] = s[0]; dst[n - 1] = s[n - 1]; }
	dst[n] = 0;
}
