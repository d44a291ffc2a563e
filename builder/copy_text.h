#pragma once

/*
 * How the builder copies a text into a string block
 *
 * The rule: at most the text's length in characters, stopping after the
 * first NUL, and a NUL after the copy, so the string ends where the text
 * has its first NUL.
 */

#include <cassert>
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
	memcpy(dst, t.start, t.len);
	dst[t.len] = 0;
}
