#pragma once

/* Why a '<' of a configuration begins no tag that the reader reads */

#include <string>

struct Tag_problem
{
	char const *at;        /* the byte that breaks the tag */
	std::string tag;       /* "<arg>", "</config>", or "'<'" when no name follows */
	std::string message;   /* what breaks it */
	std::string hint;      /* how to mend it, may be empty */
};

/*
 * 'p' points to a '<' in [p, end) at which the reader recognises no tag.
 * The reader's own recogniser tells how far the tag is well-formed; the
 * bytes where it stops are then named.
 */
Tag_problem tag_problem(char const *p, char const *end);
