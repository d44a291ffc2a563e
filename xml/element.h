#pragma once

/*
 * Element structure: start tag, matching end tag and direct sub-nodes
 *
 * The walks jump from one '<', '"' or NUL to the next: between them lie
 * only tokens at which no comment, tag or string begins, which stepping
 * token by token would pass over one after the other.
 */

/*
 * One step of the walks: from 'p' to the next token at which a START,
 * END or EMPTY tag begins, passing over comments, strings and everything
 * else, or to the first token of length 0. Yields the tag found there
 * and the position after it.
 */
/* inlined into both walks: it runs once per tag of the text */
__attribute__((always_inline)) inline Ombrel::Xml_node::Token
Ombrel::Xml_node::_next_tag(char const *p, char const *end, _Scan_hint &hint,
                            Tag &tag, char const *&after)
{
	using namespace Xml_scan;

	for (;;) {
		p = find_markup(p, end);

		/* a '<' is a one-character token; a '"' or NUL is measured */
		Token const at = (p < end && *p == '<')
		               ? Token(p, (unsigned long)(end - p), 1, Token::_Known_len { })
		               : Token(p, (unsigned long)(end - p));
		tag._token = at;
		tag._name  = Token();
		tag._kind  = Tag::INVALID;
		after      = nullptr;

		if (at.len() == 0)
			return at;

		if (*p == '"') {
			p += at.len();
			continue;
		}

		/* only "<!" can begin a comment */
		if (p + 1 < end && p[1] == '!') {
			Comment const comment(at, hint);
			if (comment.valid()) {
				p = comment.next_token().start();
				continue;
			}
		}

		after = tag._recognize();
		if (tag.kind() != Tag::INVALID)
			return at;
		p++;
	}
}


/*
 * The first token from 't' on at which a START, END or EMPTY tag begins,
 * or the first token of length 0; with the tag found and the position
 * after it in 'tag' and 'after', when asked for
 */
inline Ombrel::Xml_node::Token
Ombrel::Xml_node::_skip_to_tag(Token t, _Scan_hint &hint, Tag *tag, char const **after)
{
	Tag         found { Tag::_Invalid { } };
	char const *behind = nullptr;
	Token       at = t;

	/* a null token or one of 4 GiB and more has no successor */
	if (!t.start() || t.max_len() >= Token::MAX_TEXT_LEN || t.len() == 0)
		found = Tag(t);
	else
		at = _next_tag(t.start(), t.start() + t.max_len(), hint, found, behind);

	if (tag)   *tag   = found;
	if (after) *after = behind;
	return at;
}


inline Ombrel::Xml_node::Token Ombrel::Xml_node::_skip_to_tag(Token t, _Scan_hint &hint)
{
	return _skip_to_tag(t, hint, nullptr, nullptr);
}


inline Ombrel::Xml_node::Token Ombrel::Xml_node::_skip_to_tag(Token t)
{
	return _skip_to_tag(t, _Scan_hint { }.fresh());
}


inline Ombrel::Xml_node::Token Ombrel::Xml_node::find_tag(Token t)
{
	return _skip_to_tag(t);
}


inline Ombrel::Xml_node::Tag
Ombrel::Xml_node::_search_end_tag(Tag start, int &sub_node_count, _Scan_hint &hint,
                                  char const *start_after, char const **after)
{
	using namespace Xml_scan;

	if (after) *after = start_after;

	if (start.kind() != Tag::START)
		return start;

	Tag const invalid { Tag::_Invalid { } };

	char const *const end = start.token().start() + start.token().max_len();
	char const *p = start_after ? start_after : start.next_token().start();
	int depth = 1;

	for (;;) {
		Tag tag { Tag::_Invalid { } };
		char const *behind = nullptr;
		if (_next_tag(p, end, hint, tag, behind).len() == 0)
			return invalid;

		if (depth == 1 && (tag.kind() == Tag::START || tag.kind() == Tag::EMPTY))
			sub_node_count++;

		if (tag.kind() == Tag::START) depth++;
		if (tag.kind() == Tag::END)   depth--;

		/* only the end tag that closes the element is compared by name */
		if (depth == 0) {
			if (!same_name(tag.name(), start.name()))
				return invalid;
			if (after) *after = behind;
			return tag;
		}

		p = behind;
	}
}


inline Ombrel::Xml_node::Tag
Ombrel::Xml_node::_search_end_tag(Tag start, int &sub_node_count, _Scan_hint &hint)
{
	return _search_end_tag(start, sub_node_count, hint, nullptr, nullptr);
}


inline Ombrel::Xml_node::Tag
Ombrel::Xml_node::_search_end_tag(Tag start, int &sub_node_count)
{
	return _search_end_tag(start, sub_node_count, _Scan_hint { }.fresh());
}


inline Ombrel::Xml_node::Tags::Tags(char const *base, unsigned long max_len,
                                    _Scan_hint &hint, char const **after)
:
	sub_node_count(0),
	start_tag(Tag::_Invalid { }),
	end_tag(Tag::_Invalid { })
{
	/* the tag that ends the skip is the start tag, recognised once */
	char const *start_after = nullptr;
	_skip_to_tag(Token(base, max_len), hint, &start_tag, &start_after);
	end_tag = _search_end_tag(start_tag, sub_node_count, hint, start_after, after);
}


inline Ombrel::Xml_node::Tags::Tags(Tag const &start, char const *start_after,
                                    _Scan_hint &hint, char const **after)
:
	sub_node_count(0),
	start_tag(start),
	end_tag(_search_end_tag(start_tag, sub_node_count, hint, start_after, after))
{ }


inline Ombrel::Xml_node::Tags::Tags(char const *base, unsigned long max_len)
: Tags(base, max_len, _Scan_hint { }.fresh(), nullptr)
{ }


inline Ombrel::Xml_node::Xml_node(char const *base, unsigned long max_len)
: _base(base), _max_len(max_len), _tags(base, max_len)
{
	if (!_tags.valid())
		throw Xml_attribute::Invalid_syntax();
}
