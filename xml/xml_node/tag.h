#pragma once

/*
 * Recognition of start, end and empty-element tags
 *
 * A part of xml/xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef OMBREL_XML_NODE_PARTS
#error "include <xml/xml_node.h>, which includes this part"
#endif

inline char const *Ombrel::Xml_node::Tag::_recognize()
{
	using namespace Xml_scan;

	Token const t = _token;
	if (t.len() == 0 || t.start()[0] != '<')
		return nullptr;

	/* a token of non-zero length lies in a text below 4 GiB */
	char const *const end = t.start() + t.max_len();
	char const *const a   = t.start() + 1;
	bool const end_tag = (a < end && *a == '/');

	if (!end_tag && !(a < end && Xml_char::identifier_start((unsigned char)*a)))
		return nullptr;

	/* the name is taken before it is known to be an identifier */
	if (end_tag) {
		_name = Token(a + 1, (unsigned long)(end - (a + 1)));
		if (_name.type() != Token::IDENTIFIER)
			return nullptr;
	} else
		_name = Token::measured(a, (unsigned long)(end - a), identifier_len(a, end));

	char const *d = _name.start() + _name.len();

	/* attributes are validated and passed over, an end tag has none */
	if (!end_tag)
		for (Attribute attr; attr.parse(d, end); )
			d = attr.next();

	d = skip_whitespace(d, end);
	if (d == end || *d == 0)
		return nullptr;

	bool empty = false;
	if (*d == '/') {
		if (end_tag)
			return nullptr;
		d++;
		if (d == end || *d == 0)
			return nullptr;
		empty = true;
	}

	if (*d != '>')
		return nullptr;

	_kind = end_tag ? END : empty ? EMPTY : START;
	return d + 1;
}


inline Ombrel::Xml_node::Tag::Tag(Token t, char const **after)
: _token(t), _name(), _kind(INVALID)
{
	char const *const behind = _recognize();
	if (after)
		*after = behind;
}


inline Ombrel::Xml_node::Token Ombrel::Xml_node::Tag::next_token() const
{
	/*
	 * Between the name and the closing '>' of a recognised tag lie only
	 * whitespace, names, '=', '/' and complete quoted values, so the
	 * first '>' outside a value closes it.
	 */
	if (_kind != INVALID) {
		char const *const end = _name.start() + _name.max_len();
		char const *p = _name.start() + _name.len();
		while (p < end && *p != '>')
			p += (*p == '"') ? Xml_scan::quoted_len(p, end) : 1;
		if (p < end)
			p++;
		return Token(p, (unsigned long)(end - p));
	}

	/* token by token, so a '>' inside a quoted value is passed over */
	Token u = _name;
	while (u.start() && u.len() && u.start()[0] != '>')
		u = u.next();
	return u.next();
}
