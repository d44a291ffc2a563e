#pragma once

/*
 * How the builder copies a text into a string block: at most the text's
 * length in characters, stopping at the first NUL, and a NUL after the
 * copy, so the string ends where the text has its first NUL.
 */

#include <cstring>

/* 'dst' has room for n + 1 characters */
inline void copy_text(char *dst, char const *text, unsigned long n)
{
	/* memccpy copies through the NUL when it meets one */
	if (!memccpy(dst, text, 0, n))
		dst[n] = 0;
}
