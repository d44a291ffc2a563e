#pragma once

/*
 * Element structure: start tag, matching end tag and direct sub-nodes
 *
 * A part of xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef REFERENCE_XML_NODE_PARTS
#error "include <reference/xml/xml_node.h>, which includes this part"
#endif

inline Reference::Xml_node::Token Reference::Xml_node::_skip_to_tag(Token t)
{
	for (;;) {
		t = t.skip_whitespace();

		Comment const comment(t);
		if (comment.valid()) {
			t = comment.next_token();
			continue;
		}

		if (Tag(t).kind() == Tag::INVALID && t.valid()) {
			t = t.next();
			continue;
		}
		return t;
	}
}


inline Reference::Xml_node::Tag
Reference::Xml_node::_search_end_tag(Tag start, int &sub_node_count)
{
	if (start.kind() != Tag::START)
		return start;

	Tag const invalid { Token() };

	Token c = start.next_token();
	int depth = 1;

	while (c.type() != Token::END) {

		Comment const comment(c);
		if (comment.valid()) {
			c = comment.next_token();
			continue;
		}

		Tag const tag(c);
		if (tag.kind() == Tag::INVALID) {
			c = c.next();
			continue;
		}

		if (depth == 1 && (tag.kind() == Tag::START || tag.kind() == Tag::EMPTY))
			sub_node_count++;

		if (tag.kind() == Tag::START) depth++;
		if (tag.kind() == Tag::END)   depth--;

		/* only the end tag that closes the element is compared by name */
		if (depth == 0) {
			Token const a = tag.name(), b = start.name();
			if (a.len() != b.len())
				return invalid;
			for (unsigned long i = 0; i < a.len(); i++)
				if (a.start()[i] != b.start()[i])
					return invalid;
			return tag;
		}

		c = tag.next_token();
	}
	return invalid;
}


inline Reference::Xml_node::Tags::Tags(char const *base, unsigned long max_len)
:
	sub_node_count(0),
	start_tag(_skip_to_tag(Token(base, max_len))),
	end_tag(_search_end_tag(start_tag, sub_node_count))
{ }


inline Reference::Xml_node::Xml_node(char const *base, unsigned long max_len)
: _base(base), _max_len(max_len), _tags(base, max_len)
{
	if (!_tags.valid())
		throw Xml_attribute::Invalid_syntax();
}
