#pragma once

/* Tags of a configuration text, recognised by the reader, and their names */

#include <string>

#include <xml/xml_node.h>

/* the tag the reader recognises at 'p' in a text that ends at 'end' */
inline Ombrel::Xml_node::Tag tag_at(char const *p, char const *end)
{
	return Ombrel::Xml_node::Tag(Ombrel::Xml_node::Token(p, (unsigned long)(end - p)));
}

inline std::string name_of(Ombrel::Xml_node::Tag const &tag)
{
	return std::string(tag.name().start(), tag.name().len());
}

/* "<name>", or with 'opening' "</" "</name>", built by appending: GCC 12
 * warns falsely about "<" + a temporary */
inline std::string bracketed(Ombrel::Xml_node::Tag const &tag, char const *opening = "<")
{
	std::string s = opening;
	s.append(tag.name().start(), tag.name().len());
	return s += ">";
}
