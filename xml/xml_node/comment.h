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

	/* each of '<', '!', '-', '-' is a one-character token: four steps
	 * of next() end directly after them */
	Token const u(t.start() + opener_len, t.max_len() - opener_len);
	if (!u.start() || u.len() == 0)
		return;

	/* the closer is searched across tokens and NULs, from one '-' to the next */
	char const   *p = u.start();
	unsigned long r = u.max_len();

	if (r < closer_len)
		return;

	_Scan_hint  fresh { };
	_Scan_hint &hint = given_hint ? *given_hint : fresh;

	char const *const region_end = p + r;
	bool const same_region = (hint.region_end == region_end);

	if (same_region && hint.no_closer_from && p >= hint.no_closer_from)
		return;

	auto const no_closer = [&] () {
		if (!same_region || !hint.no_closer_from || u.start() < hint.no_closer_from)
			hint = { u.start(), region_end };
	};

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
