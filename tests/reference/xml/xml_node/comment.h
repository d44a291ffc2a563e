#pragma once

/*
 * Recognition of a comment, from "<!--" to the first following "-->"
 *
 * A part of xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef REFERENCE_XML_NODE_PARTS
#error "include <reference/xml/xml_node.h>, which includes this part"
#endif

inline Reference::Xml_node::Comment::Comment(Token t)
: _next_token(), _valid(false)
{
	static char const opener[] = "<!--";
	static char const closer[] = "-->";

	if (!t.start() || t.len() == 0)
		return;

	unsigned long const opener_len = Reference::strlen(opener);
	if (t.max_len() < opener_len)
		return;

	for (unsigned long i = 0; i < opener_len; i++)
		if (t.start()[i] != opener[i])
			return;

	/* each of '<', '!', '-', '-' is a one-character token */
	Token const u = t.next().next().next().next();
	if (!u.start() || u.len() == 0)
		return;

	/* the closer is searched character by character, across tokens and NULs */
	unsigned long const closer_len = Reference::strlen(closer);
	char const   *p = u.start();
	unsigned long r = u.max_len();

	if (r < closer_len)
		return;

	while (!(p[0] == closer[0] && p[1] == closer[1] && p[2] == closer[2])) {
		p++;
		r--;
		if (r < closer_len)
			return;
	}

	/* scanning resumes at the closer's second character */
	_next_token = Token(p, r).next();
	_valid      = _next_token.start() && _next_token.len();
}
