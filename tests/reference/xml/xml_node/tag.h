#pragma once

/*
 * Recognition of start, end and empty-element tags
 *
 * A part of xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef REFERENCE_XML_NODE_PARTS
#error "include <reference/xml/xml_node.h>, which includes this part"
#endif

inline Reference::Xml_node::Tag::Tag(Token t)
: _token(t), _name(), _kind(INVALID)
{
	if (t.len() == 0 || t.start()[0] != '<')
		return;

	Token const a = t.next();
	bool  const end_tag = a.len() && a.start()[0] == '/';

	if (a.type() != Token::IDENTIFIER && !end_tag)
		return;

	/* the name is taken before it is known to be an identifier */
	_name = end_tag ? a.next() : a;
	if (_name.type() != Token::IDENTIFIER)
		return;

	Token d = _name.next();

	/* attributes are validated and passed over, an end tag has none */
	if (!end_tag)
		d = Xml_attribute::for_each_from(d, [] (Xml_attribute const &) {
			return false; });

	d = d.skip_whitespace();
	if (d.len() == 0)
		return;

	bool empty = false;
	if (d.start()[0] == '/') {
		if (end_tag)
			return;
		d = d.next();
		if (d.len() == 0)
			return;
		empty = true;
	}

	if (d.start()[0] == '>')
		_kind = end_tag ? END : empty ? EMPTY : START;
}


inline Reference::Xml_node::Token Reference::Xml_node::Tag::next_token() const
{
	/* token by token, so a '>' inside a quoted value is passed over */
	Token u = _name;
	while (u.start() && u.len() && u.start()[0] != '>')
		u = u.next();
	return u.next();
}
