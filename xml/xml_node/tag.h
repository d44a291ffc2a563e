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

inline Ombrel::Xml_scan::Tag_shape Ombrel::Xml_node::Tag::_shape_at(Token t)
{
	if (t.len() == 0 || t.start()[0] != '<')
		return { };

	/* a token of non-zero length lies in a text below 4 GiB */
	return { t.start(), t.start() + t.max_len() };
}


inline Ombrel::Xml_node::Tag::Tag(Token t, Xml_scan::Tag_shape const &shape, char const **after)
{
	_become(t, shape);
	if (after)
		*after = shape.after;
}


inline void Ombrel::Xml_node::Tag::_become(Token t, Xml_scan::Tag_shape const &shape)
{
	_token = t;
	_name  = Token();
	_kind  = (Kind)shape.kind;

	/* a shape with a name was found in the token's text, below 4 GiB */
	if (shape.name) {
		char const *const end = t.start() + t.max_len();
		_name = Token::measured(shape.name, (unsigned long)(end - shape.name), shape.name_len);
	}

	/* what follows "</" is taken as the name before it is known to be
	 * one: a failed end tag keeps that token as its name */
	else if (_token.len() && t.start()[0] == '<' && t.max_len() > 1 && t.start()[1] == '/')
		_name = Token(t.start() + 2, t.max_len() - 2);
}


inline Ombrel::Xml_node::Tag::Tag(Token t, char const **after)
: Tag(t, _shape_at(t), after)
{ }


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
