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

inline Ombrel::Xml_node::Comment::Comment(Token t, _Scan_hint *given_hint)
: _next_token(), _valid(false)
{
	static constexpr char opener[] = "<!--";
	static constexpr char closer[] = "-->";
	static constexpr unsigned long opener_len = sizeof(opener) - 1;
	static constexpr unsigned long closer_len = sizeof(closer) - 1;

	if (!t.start() || t.len() == 0)
		return;

	if (t.max_len() < opener_len)
		return;

	for (unsigned long i = 0; i < opener_len; i++)
		if (t.start()[i] != opener[i])
			return;

	/*
	 * Each of '<', '!', '-', '-' is a one-character token: four steps of
	 * next() end directly after them, at a token that must not have
	 * length 0, that is not the end, a NUL or an unterminated string
	 */
	char const   *p = t.start() + opener_len;
	unsigned long r = t.max_len() - opener_len;
	if (r == 0 || *p == 0 || (*p == '"' && !Xml_scan::quoted_len(p, p + r)))
		return;

	if (r < closer_len)
		return;

	char const *const opened = p;

	_Scan_hint  fresh { };
	_Scan_hint &hint = given_hint ? *given_hint : fresh;

	char const *const region_end = p + r;
	bool const same_region = (hint.region_end == region_end);

	if (same_region && hint.no_closer_from && p >= hint.no_closer_from)
		return;

	auto const no_closer = [&] () {
		if (!same_region || !hint.no_closer_from || opened < hint.no_closer_from)
			hint = { opened, region_end };
	};

	/* the closer is searched across tokens and NULs, from one '-' to the next */
	for (;;) {
		char const *dash = (char const *)memchr(p, '-', r - (closer_len - 1));
		if (!dash) {
			no_closer();
			return;
		}
		r -= (unsigned long)(dash - p);
		p  = dash;
		if (p[1] == closer[1] && p[2] == closer[2])
			break;
		p++;
		r--;
		if (r < closer_len) {
			no_closer();
			return;
		}
	}

	/* scanning resumes at the closer's second character, after the
	 * one-character token '-' */
	_next_token = Token(p + 1, r - 1);
	_valid      = _next_token.start() && _next_token.len();
}
