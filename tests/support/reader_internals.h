#pragma once

/*
 * The reader's private helpers, for its own tests: the contracts that the
 * public layer cannot show on its own, a classification whose reach is
 * shorter than the token and an end-tag search that adds to the counter
 * it is handed
 */

#include <xml/xml_node.h>

struct Ombrel::Xml_reader_internals
{
	using Token = Xml_node::Token;
	using Tag   = Xml_node::Tag;

	static Token::Kind type_within(Token const &t, unsigned long reach) { return t._type(reach); }

	static Tag search_end_tag(Tag start, int &sub_node_count)
	{
		return Xml_node::_search_end_tag(start, sub_node_count);
	}
};
