#pragma once

/* Navigation among siblings, and queries of one element */

inline bool Ombrel::Xml_node::_equal(char const *query, Token name)
{
	unsigned long const n = Ombrel::strlen(query);
	if (n != name.len())
		return false;
	for (unsigned long i = 0; i < n; i++)
		if (query[i] != name.start()[i])
			return false;
	return true;
}


inline char const *Ombrel::Xml_node::_following_position(_Scan_hint &hint) const
{
	return _skip_to_tag(_tags.end_tag.next_token(), hint).start();
}


inline char const *Ombrel::Xml_node::_following_position() const
{
	return _following_position(_Scan_hint { }.fresh());
}


inline bool Ombrel::Xml_node::_node_valid_at(char const *p) const
{
	return _inside(p) && Tags(p, _rest_from(p)).valid();
}


inline Ombrel::Xml_node Ombrel::Xml_node::next() const
{
	_Scan_hint hint { };

	char const *p = _following_position(hint);
	if (!_inside(p))
		throw Nonexistent_sub_node();

	/* the probe's tags serve the node, so its construction cannot fail */
	Tags const tags(p, _rest_from(p), hint);
	if (!tags.valid())
		throw Nonexistent_sub_node();

	return Xml_node(p, _rest_from(p), tags);
}


inline bool Ombrel::Xml_node::last(char const *type) const
{
	/* siblings share the region's end, so 'm' is measured against ours */
	_Scan_hint hint { };

	Xml_node m = *this;
	for (;;) {
		char const *p = m._following_position(hint);
		if (!_inside(p))
			return true;

		Tags const tags(p, _rest_from(p), hint);
		if (!tags.valid())
			return true;

		m = Xml_node(p, _rest_from(p), tags);

		if (!type || m.type_is(type))
			return false;
	}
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
		return found = _equal(name, a.name()); });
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
	 * build again). The siblings share this node's region end, so
	 * measuring from here answers as measuring from each of them would.
	 */
	_Scan_hint hint { };

	char const *const end = _base + _max_len;

	/* the first sub-node's region begins right after the start tag, the
	 * following ones at their own start tags */
	char const *p = _tags.start_tag.next_token().start();
	if (!_inside(p))
		return;

	Tag tag { Tag::_Invalid { } };
	char const *tag_after = nullptr;
	_skip_to_tag(Token(p, _rest_from(p)), hint, &tag, &tag_after);

	for (;;) {
		/* the skip that found the start tag need not be repeated */
		char const *after = nullptr;
		Xml_node const m(p, _rest_from(p), tag, tag_after, hint, &after);
		if (!m._tags.valid())
			return;

		fn(m);

		/* the following position, from the end of the element just found */
		p = _next_tag(after, end, hint, tag, tag_after).start();
		if (!_inside(p))
			return;
	}
}


inline void Ombrel::Xml_node::print_text(Output &output) const
{
	char const *e = _tags.end_tag.next_token().start();
	output.out_string(_base, (unsigned long)(e - _base));
}
