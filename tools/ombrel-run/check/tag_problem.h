#pragma once

/* Why a '<' of a configuration begins no tag that the reader reads */

#include <string>

struct Tag_problem
{
	char const *at;        /* the byte that breaks the tag */
	std::string tag;       /* "<arg>", "</config>", or "'<'" when no name follows */
	std::string message;   /* what breaks it */
	std::string hint;      /* how to mend it, may be empty */
	bool        start_tag; /* a name follows the '<': it was meant as an element */
};

/* 'p' points to a '<' in [p, end) at which the reader recognises no tag */
Tag_problem tag_problem(char const *p, char const *end);
