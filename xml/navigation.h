#pragma once

/* Navigation among siblings, and queries of one element */

inline bool Ombrel::Xml_node::_following_sibling(char const *&from, _Scan_hint &hint,
                                                 Xml_node &sibling) const
{
	/* the walk that finds the following start tag also recognises it, and
	 * the sibling's tags are built from there, so it is scanned once */
	Tag tag { Tag::_Invalid { } };
	char const *tag_after = nullptr;
	char const *p = _next_tag(from, _base + _max_len, hint, tag, tag_after).start();
	if (!_inside(p))
		return false;

	/* siblings share the region's end, so the rest is measured from ours */
	sibling = Xml_node(p, _rest_from(p), tag, tag_after, hint, &from);
	return sibling._tags.valid();
}


inline char const *Ombrel::Xml_node::_following_position() const
{
	return _skip_to_tag(Token(_end(), (unsigned long)(_base + _max_len - _end()))).start();
}


inline bool Ombrel::Xml_node::_node_valid_at(char const *p) const
{
	return _inside(p) && Tags(p, _rest_from(p)).valid();
}


inline Ombrel::Xml_node Ombrel::Xml_node::next() const
{
	_Scan_hint hint { };
	char const *from = _end();
	Xml_node sibling = *this;

	/* the probe's tags serve the node, so its construction cannot fail */
	if (!_following_sibling(from, hint, sibling))
		throw Nonexistent_sub_node();
	return sibling;
}


inline bool Ombrel::Xml_node::last(char const *type) const
{
	_Scan_hint hint { };
	char const *from = _end();
	Xml_node m = *this;

	/* siblings of another type are passed over */
	while (_following_sibling(from, hint, m))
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


template <typename FN>
void Ombrel::Xml_node::visit_sub_nodes(FN const &fn) const
{
	if (_tags.sub_node_count == 0)
		return;

	/*
	 * One probe per sibling: the tags that tell whether a sibling follows
	 * (what 'last()' asks) serve as the sibling's own (what 'next()' would
	 * build again).
	 */
	_Scan_hint hint { };

	/* the first sub-node's region begins right after the start tag, the
	 * following ones at their own start tags */
	char const *p = _tags.start_tag.next_token().start();
	if (!_inside(p))
		return;

	Tag tag { Tag::_Invalid { } };
	char const *tag_after = nullptr;
	_skip_to_tag(Token(p, _rest_from(p)), hint, &tag, &tag_after);

	char const *from = nullptr;
	Xml_node m(p, _rest_from(p), tag, tag_after, hint, &from);
	if (!m._tags.valid())
		return;

	do fn(m);
	while (_following_sibling(from, hint, m));
}


inline void Ombrel::Xml_node::print_text(Output &output) const
{
	output.out_string(_base, (unsigned long)(_end() - _base));
}
