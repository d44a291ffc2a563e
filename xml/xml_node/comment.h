#pragma once

/*
 * Recognition of a comment, from "<!--" to the first following "-->"
 *
 * A part of xml/xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef OMBREL_XML_NODE_PARTS
#error "include <xml/xml_node.h>, which includes this part"
#endif

#include <cstring>

/* inlined into each walk: it runs at every "<!" of the text */
__attribute__((always_inline)) inline char const *
Ombrel::Xml_node::_after_comment(char const *p, char const *end, Scan_hint &hint)
{
	static constexpr char opener[] = "<!--";
	static constexpr unsigned long opener_len = sizeof(opener) - 1;
	static constexpr unsigned long closer_len = sizeof("-->") - 1;

	if ((unsigned long)(end - p) < opener_len || memcmp(p, opener, opener_len))
		return nullptr;

	/*
	 * Each of '<', '!', '-', '-' is a one-character token: four steps of
	 * next() end directly after them, at a token that must not have
	 * length 0, that is not the end, a NUL or an unterminated string
	 */
	char const *const opened = p + opener_len;
	if (opened == end || *opened == 0 || (*opened == '"' && !Xml_scan::quoted_len(opened, end)))
		return nullptr;

	if ((unsigned long)(end - opened) < closer_len)
		return nullptr;

	bool const same_region = (hint.region_end == end);
	if (same_region && hint.no_closer_from && opened >= hint.no_closer_from)
		return nullptr;

	/* the closer is searched across tokens and NULs */
	if (char const *const closer = Xml_scan::find_comment_closer(opened, end))
		return closer + 1;

	if (!same_region || !hint.no_closer_from || opened < hint.no_closer_from)
		hint = { opened, end };
	return nullptr;
}


inline Ombrel::Xml_node::Comment::Comment(Token t)
: _next_token(), _valid(false)
{
	if (!t.start() || t.len() == 0)
		return;

	Scan_hint hint { };
	char const *const end = t.start() + t.max_len();
	char const *const resume = _after_comment(t.start(), end, hint);
	if (!resume)
		return;

	_next_token = Token(resume, (unsigned long)(end - resume));
	_valid      = _next_token.start() && _next_token.len();
}
