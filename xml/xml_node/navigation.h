#pragma once

/*
 * Navigation among siblings, and queries of one element
 *
 * A part of xml/xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 */

#ifndef OMBREL_XML_NODE_PARTS
#error "include <xml/xml_node.h>, which includes this part"
#endif

/* inlined into the sibling walks: it runs once per sub-node */
template <typename OBSERVER>
__attribute__((always_inline)) inline bool Ombrel::Xml_node::_point_at(Xml_node &node, char const *base, char const *p,
                                        Scan_hint &hint, char const *&from,
                                        OBSERVER &&observer) const
{
	/* the walk that finds the start tag also recognises it, into the
	 * node's own tags, and the end-tag search goes on from there */
	Tags &tags = node._tags;
	char const *const end = _base + _max_len;
	char const *at = p;
	Xml_scan::Tag_shape shape;
	_next_tag(at, end, hint, shape, observer);
	if (shape.kind == Xml_scan::Tag_shape::INVALID || !_inside(at))
		return false;

	Token const start = Token::measured(at, (unsigned long)(end - at), 1);
	tags.start_tag._become(start, shape);
	char const *const start_after = shape.after;

	/* siblings share the region's end, so the rest is measured from ours */
	node._base    = base ? base : at;
	node._max_len = _rest_from(node._base);

	/* an element without content, the most common sub-node, ends with its
	 * start tag: what the end-tag search answers at once for it */
	tags.sub_node_count = 0;
	if (tags.start_tag.kind() == Tag::EMPTY) {
		tags.end_tag = tags.start_tag;
		from = start_after;
		return true;
	}
	tags.end_tag = _search_end_tag(tags.start_tag, tags.sub_node_count, &hint, start_after, &from);
	return tags.valid();
}


inline Ombrel::Xml_node Ombrel::Xml_node::next() const
{
	Scan_hint hint { };
	char const *from = nullptr;
	Xml_node sibling = *this;

	if (!_point_at(sibling, nullptr, _end(), hint, from))
		throw Nonexistent_sub_node();
	return sibling;
}


inline bool Ombrel::Xml_node::last(char const *type) const
{
	Scan_hint hint { };
	char const *from = _end();
	Xml_node m = *this;

	/* siblings of another type are passed over */
	while (_point_at(m, nullptr, from, hint, from))
		if (!type || m.type_is(type))
			return false;
	return true;
}


inline bool Ombrel::Xml_node::has_attribute(char const *name) const
{
	Token const first = _first_attribute_token();
	if (!Xml_attribute::valid_at(first))
		return false;

	if (!name)
		return true;

	bool found = false;
	Xml_attribute::for_each_from(first, [&] (Xml_attribute const &a) {
		return found = a.name_is(name); });
	return found;
}


template <typename FN, typename OBSERVER>
void Ombrel::Xml_node::visit_sub_nodes(FN const &fn, OBSERVER &&observer) const
{
	if (_tags.sub_node_count == 0)
		return;

	/*
	 * One walk for all siblings: the step that tells whether a sibling
	 * follows (what 'last()' asks) makes it the visited node (what
	 * 'next()' would build again), and one node is pointed at each in
	 * turn. The first sub-node's region begins right after the start
	 * tag, the following ones at their own start tags.
	 */
	Scan_hint hint { };
	char const *const first = _tags.start_tag.next_token().start();
	char const *from = nullptr;
	Xml_node m = *this;

	if (!_point_at(m, first, first, hint, from, observer))
		return;

	do fn(m);
	while (_point_at(m, nullptr, from, hint, from, observer));
}


template <typename FN, typename OBSERVER>
void Ombrel::Xml_node::visit_self_and_following_siblings(FN const &fn, OBSERVER &&observer) const
{
	/* the siblings lie in this node's region, which ends where the
	 * parent's does, so the parent's walk would find the same ones */
	Scan_hint hint { };
	char const *from = _end();
	Xml_node m = *this;

	do fn(m);
	while (_point_at(m, nullptr, from, hint, from, observer));
}


inline void Ombrel::Xml_node::print_text(Output &output) const
{
	output.out_string(_base, (unsigned long)(_end() - _base));
}
