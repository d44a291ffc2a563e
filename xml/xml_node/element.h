#pragma once

/*
 * Element structure: start tag, matching end tag and direct sub-nodes
 *
 * A part of xml/xml_node.h, included from its end: it defines members of
 * the class declared there and is no header of its own.
 *
 * The walks jump from one '<', '"' or NUL to the next: between them lie
 * only tokens at which no comment, tag or string begins, which stepping
 * token by token would pass over one after the other.
 */

#ifndef OMBREL_XML_NODE_PARTS
#error "include <xml/xml_node.h>, which includes this part"
#endif

/* inlined into each walk: it runs once per tag of the text */
template <typename OBSERVER>
__attribute__((always_inline)) inline void
Ombrel::Xml_node::_next_tag(char const *&p, char const *end, Scan_hint &hint,
                            Xml_scan::Tag_shape &tag, OBSERVER &&observer,
                            bool below_sub_nodes)
{
	using namespace Xml_scan;

	for (;;) {
		char const *const run = p;
		p = find_markup(p, end);
		if (p != run)
			observer.text(run, p);
		unsigned long const rest = (unsigned long)(end - p);

		/* a '<' is a one-character token */
		if (rest && *p == '<') {
			if (below_sub_nodes && rest > 1 && Xml_char::identifier_start((unsigned char)p[1]))
				if (char const *const on = pass_over_no_start_tag(p, end)) {
					p = on;
					continue;
				}
			tag.recognise(p, end, observer);
			if (tag.kind != Tag_shape::INVALID)
				return;

			/* only "<!" can begin a comment, and it begins no tag */
			if (rest > 1 && p[1] == '!') {
				/* the closer's "->" behind its first '-' is no markup */
				if (char const *const resume = _after_comment(p, end, hint)) {
					p = resume + 2;
					continue;
				}
				if (rest >= 4 && p[2] == '-' && p[3] == '-') {
					observer.unclosed_comment(p);
					p++;
					continue;
				}
			}
			observer.not_a_tag(p);
			p++;
			continue;
		}

		/* a '"' is passed over with its string; a NUL, an unterminated
		 * string or the end is a token of length 0, where the walk ends */
		Token const at(p, rest);
		if (at.len() == 0) {
			tag = Tag_shape();
			return;
		}
		observer.text(p, p + at.len());
		p += at.len();
	}
}


inline Ombrel::Xml_node::Token
Ombrel::Xml_node::_skip_to_tag(Token t, Scan_hint *hint, Tag *tag, char const **after)
{
	/* a null token or one of 4 GiB and more has no successor */
	if (!t.start() || t.max_len() >= Token::MAX_TEXT_LEN || t.len() == 0) {
		if (tag)   *tag   = Tag(t);
		if (after) *after = nullptr;
		return t;
	}

	Scan_hint  fresh { };
	char const *p = t.start();
	char const *const end = p + t.max_len();
	Xml_scan::Tag_shape shape;
	_next_tag(p, end, hint ? *hint : fresh, shape);

	/* a tag begins at a '<', a one-character token; the walk ends
	 * elsewhere at a token of length 0 */
	Token const at = Token::measured(p, (unsigned long)(end - p),
	                                 shape.kind == Xml_scan::Tag_shape::INVALID ? 0 : 1);
	if (tag)   *tag   = Tag(at, shape);
	if (after) *after = shape.after;
	return at;
}


/*
 * The walk below a direct sub-node of an element, from behind the
 * sub-node's start tag: 'p' moves behind the end tag that closes the
 * sub-node, that is, that brings the depth back to that of the direct
 * sub-nodes. False where the walk ends without one. Below the direct
 * sub-nodes only start and end tags matter to the end-tag search, and
 * end tags are not compared by name.
 */
__attribute__((noinline)) inline bool
Ombrel::Xml_node::_pass_over_sub_node(char const *&p, char const *end, Scan_hint &hint)
{
	using namespace Xml_scan;

	for (int depth = 1; ; ) {
		Tag_shape tag;
		_next_tag(p, end, hint, tag, No_tag_observer { }, true);
		if (tag.kind == Tag_shape::INVALID)
			return false;

		p = tag.after;
		if (tag.kind == Tag_shape::START)
			depth++;
		else if (tag.kind == Tag_shape::END && --depth == 0)
			return true;
	}
}


/* out of line: the loop over an element's content is the reader's main walk */
__attribute__((noinline)) inline Ombrel::Xml_node::Tag
Ombrel::Xml_node::_search_end_tag(Tag start, int &sub_node_count, Scan_hint *hint,
                                  char const *start_after, char const **after)
{
	using namespace Xml_scan;

	if (after) *after = start_after;

	if (start.kind() != Tag::START)
		return start;

	Scan_hint fresh { };
	Scan_hint &h = hint ? *hint : fresh;

	char const *const end = start.token().start() + start.token().max_len();
	char const *p = start_after ? start_after : start.next_token().start();

	/* the walk stays at the depth of the direct sub-nodes: each one's
	 * start or empty-element tag counts, and a start tag's content is
	 * passed over below */
	for (Tag_shape tag;;) {
		_next_tag(p, end, h, tag);
		if (tag.kind == Tag_shape::INVALID)
			return Tag(Token());

		char const *const at = p;
		p = tag.after;

		if (tag.kind != Tag_shape::END) {
			sub_node_count++;
			if (tag.kind == Tag_shape::START && !_pass_over_sub_node(p, end, h))
				return Tag(Token());
			continue;
		}

		/* only the end tag that closes the element is compared by name */
		Tag const closing(Token::measured(at, (unsigned long)(end - at), 1), tag);
		if (!same_name(closing.name(), start.name()))
			return Tag(Token());
		if (after) *after = tag.after;
		return closing;
	}
}


inline Ombrel::Xml_node::Walk::Walk(Token t)
:
	_p(t.start()),
	_end(t.start())
{
	/* a null token or one of 4 GiB and more is where the walk ends */
	if (t.start() && t.max_len() < Token::MAX_TEXT_LEN && t.len() != 0)
		_end = t.start() + t.max_len();
}


template <typename OBSERVER>
inline Ombrel::Xml_node::Tag Ombrel::Xml_node::Walk::next(OBSERVER &&observer)
{
	if (_p == _end)
		return Tag(Token::measured(_p, 0, 0), Xml_scan::Tag_shape());

	Xml_scan::Tag_shape shape;
	_next_tag(_p, _end, _hint, shape, observer);

	/* as in '_skip_to_tag': a '<' is a one-character token */
	bool const found = shape.kind != Xml_scan::Tag_shape::INVALID;
	Tag const tag(Token::measured(_p, (unsigned long)(_end - _p), found), shape);
	if (found)
		_p = shape.after;
	return tag;
}


inline Ombrel::Xml_node::Tags::Tags(char const *base, unsigned long max_len)
:
	sub_node_count(0),
	start_tag(Token()),
	end_tag(Token())
{
	/* the tag that ends the skip is the start tag, recognised once */
	Scan_hint  hint { };
	char const *start_after = nullptr;
	_skip_to_tag(Token(base, max_len), &hint, &start_tag, &start_after);
	end_tag = _search_end_tag(start_tag, sub_node_count, &hint, start_after);
}


inline Ombrel::Xml_node::Xml_node(char const *base, unsigned long max_len)
: _base(base), _max_len(max_len), _tags(base, max_len)
{
	if (!_tags.valid())
		throw Xml_attribute::Invalid_syntax();
}
