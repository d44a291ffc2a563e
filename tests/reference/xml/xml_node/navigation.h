/*
 * Steps from one sibling element to the next and answers queries about an element by scanning the
 * text again, with no links kept between nodes. A step looks behind the current end tag and builds
 * a node only if a complete element begins there within the region. The visitors ask for the last
 * sibling before each step, because stepping past it throws.
 */
#pragma once

/*
 * Navigation among siblings, and queries of one element
 *
 * A part of xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef REFERENCE_XML_NODE_PARTS
#error "include <reference/xml/xml_node.h>, which includes this part"
#endif

/* A null query counts as length 0 and so equals no name of a valid tag. */
inline bool Reference::Xml_node::_equal(char const *query, Token name)
{
	unsigned long const n = Reference::strlen(query);
	if (n != name.len())
		return false;
	for (unsigned long i = 0; i < n; i++)
		if (query[i] != name.start()[i])
			return false;
	return true;
}


inline char const *Reference::Xml_node::_following_position() const
{
	/* An empty element has its start tag as end tag too, so both forms work here. */
	return _skip_to_tag(_tags.end_tag.next_token()).start();
}


inline bool Reference::Xml_node::_node_valid_at(char const *p) const
{
	/* The inside test comes first, as the remaining length would wrap for a position outside. */
	return _inside(p) && Tags(p, _rest_from(p)).valid();
}


inline Reference::Xml_node Reference::Xml_node::next() const
{
	char const *p = _following_position();
	if (!_node_valid_at(p))
		throw Nonexistent_sub_node();

	try { return Xml_node(p, _rest_from(p)); }
	catch (Xml_attribute::Invalid_syntax const &) { throw Nonexistent_sub_node(); }
}


inline bool Reference::Xml_node::last(char const *type) const
{
	/* siblings share the region's end, so 'm' is measured against ours */
	Xml_node m = *this;
	/* In "<a/><b/><a/>" the first element is not last for "a" or "b", but is for "c". */
	for (;;) {
		char const *p = m._following_position();
		if (!_node_valid_at(p))
			return true;

		m = Xml_node(p, _rest_from(p));

		if (!type)
			return false;
		if (m.type_is(type))
			return false;
	}
}


inline bool Reference::Xml_node::has_attribute(char const *name) const
{
	Token const first = _first_attribute_token();
	if (!Xml_attribute::valid_at(first))
		return false;

	if (!name)
		return true;

	for (Token t = first; Xml_attribute::valid_at(t); ) {
		Xml_attribute const a(t);
		if (_equal(name, a.name()))
			return true;
		t = a.next_token();
	}
	return false;
}


template <typename FN>
void Reference::Xml_node::visit_sub_nodes(FN const &fn) const
{
	if (_tags.sub_node_count == 0)
		return;

	char const *p = _tags.start_tag.next_token().start();
	if (!_node_valid_at(p))
		return;

	Xml_node m(p, _rest_from(p));
	for (;;) {
		fn(m);
		if (m.last())
			return;
		m = m.next();
	}
}


template <typename FN>
void Reference::Xml_node::visit_self_and_following_siblings(FN const &fn) const
{
	Xml_node m = *this;
	for (;;) {
		fn(m);
		if (m.last())
			return;
		m = m.next();
	}
}


inline void Reference::Xml_node::print_text(Output &output) const
{
	char const *e = _tags.end_tag.next_token().start();
	/* Text before the start tag is included: " <a/>x" gives the first 5 characters. */
	output.out_string(_base, (unsigned long)(e - _base));
}
