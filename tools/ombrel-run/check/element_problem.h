#pragma once

/*
 * Why an element is not well-formed: the tag, quote or NUL that breaks it
 *
 * Tags are paired by depth, as the reader pairs them; memory is the
 * distance from each open element to the one around it, a byte for a
 * short one, never a copy of a name: an unclosed nesting costs a third
 * of its own text or less.
 */

#include <string>

#include <ombrel-run/check/place.h>

struct Element_problem
{
	char const *at;
	std::string message;
	std::string hint = "";   /* how to mend it, may be empty */
};

/* 'start' is the '<' of a start tag in [text, end) whose element the
 * reader finds not well-formed */
Element_problem element_problem(char const *text, char const *start, char const *end,
                                Locator &locator);
