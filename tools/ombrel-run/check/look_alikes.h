#pragma once

/*
 * Characters that editors, word processors and web pages put in place of
 * the ASCII ones a configuration needs: typographic quotes for '"', dashes
 * for '-', and spaces that are not ' ' (or take no room at all)
 */

#include <string_view>

struct Look_alike
{
	std::string_view bytes;       /* in UTF-8 */
	char const      *code_point;  /* "U+2018" */
	char const      *name;        /* of the kind: "curly quotes", "an en dash" */
	char             meant;       /* '"', '-' or ' ' */
	std::string_view closer;      /* of a quote: the one that goes with it */
};

/* the look-alike that 's' begins with, or null */
Look_alike const *look_alike_at(std::string_view s);
