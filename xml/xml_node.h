#pragma once

/*
 * Read-only view of one XML element of a bounded text
 *
 * A node is three words and a few tokens: it points into the text, owns
 * nothing, allocates nothing and recomputes every answer from the text.
 * Nesting is tracked with a counter, never by recursion.
 *
 * The class is declared here; its parts are defined in the headers
 * included at the end: tag and comment recognition, element structure,
 * and navigation and queries.
 */

#include "../platform/base/output.h"
#include "xml_attribute.h"

namespace Ombrel { class Xml_node; }


class Ombrel::Xml_node
{
	public:

		using Token = Xml_attribute::Token;

		class Nonexistent_sub_node : public Exception { };

		/* start, end or empty-element tag beginning at a token */
		class Tag
		{
			public:

				enum Kind { START = 0, END = 1, EMPTY = 2, INVALID = 3 };

			private:

				friend class Xml_node;

				Token _token;
				Token _name;
				Kind  _kind;

				/* the invalid tag, what recognition at the default token gives */
				struct _Invalid { };
				explicit Tag(_Invalid) : _token(), _name(), _kind(INVALID) { }

			public:

				explicit Tag(Token t);

				/* also yields the position after the closing '>', null
				 * when the tag is not recognised */
				Tag(Token t, char const *&after);

				/* fills name and kind from '_token', returns the position after '>' */
				char const *_recognize();

				Kind  kind()  const { return _kind; }
				Token name()  const { return _name; }
				Token token() const { return _token; }

				/* the token directly after the tag's closing '>' */
				Token next_token() const;
		};

		/*
		 * What one operation learned while it scanned, for the rest of
		 * the same operation: a failed search for a comment's closer
		 * proves that no "-->" begins at or after its start, up to the
		 * end of the region. Later openers in that stretch then fail at
		 * once instead of searching to the end again, which keeps texts
		 * full of unclosed "<!--" linear. It lives on the operation's
		 * stack and is never kept between calls.
		 */
		struct _Scan_hint
		{
			char const *no_closer_from = nullptr;
			char const *region_end     = nullptr;

			/* a fresh hint as an lvalue, for the length of one call */
			_Scan_hint &fresh() { return *this; }
		};

		/* comment from "<!--" to the first following "-->" */
		class Comment
		{
			private:

				Token _next_token;
				bool  _valid;

			public:

				explicit Comment(Token t);

				Comment(Token t, _Scan_hint &hint);

				bool  valid()      const { return _valid; }
				Token next_token() const { return _next_token; }
		};

		struct Tags
		{
			int sub_node_count;
			Tag start_tag;
			Tag end_tag;

			Tags(char const *base, unsigned long max_len);

			/* also yields the position after the element's final '>' */
			Tags(char const *base, unsigned long max_len, _Scan_hint &hint,
			     char const **after);

			/* the tags of the element whose start tag was already found */
			Tags(Tag const &start, char const *start_after, _Scan_hint &hint,
			     char const **after);

			bool valid() const
			{
				return start_tag.kind() == Tag::EMPTY
				    || (start_tag.kind() == Tag::START && end_tag.kind() == Tag::END);
			}
		};

		/*
		 * The structure layer, what diagnostics use to explain why a text
		 * holds no element: 'Tag', 'Tags', 'Comment', and this walk from
		 * 't' to the first token at which a START, END or EMPTY tag
		 * begins (or to a token of length 0), passing over comments,
		 * strings and anything else, as the element search does.
		 */
		static Token find_tag(Token t);

		static Tag   _search_end_tag(Tag start, int &sub_node_count);
		static Token _skip_to_tag(Token t);

		static Tag   _search_end_tag(Tag start, int &sub_node_count, _Scan_hint &hint);
		static Token _skip_to_tag(Token t, _Scan_hint &hint);

		/* the same, handing out what the walks learn on the way: the tag
		 * found by the skip, and the positions after start and end tag */
		static Token _skip_to_tag(Token t, _Scan_hint &hint, Tag *tag, char const **after);
		static Tag   _search_end_tag(Tag start, int &sub_node_count, _Scan_hint &hint,
		                             char const *start_after, char const **after);
		static Token _next_tag(char const *p, char const *end, _Scan_hint &hint,
		                       Tag &tag, char const *&after);

	private:

		char const    *_base;
		unsigned long  _max_len;
		Tags           _tags;

		/* node whose start tag was found at or after 'base', its tags built in place */
		Xml_node(char const *base, unsigned long max_len, Tag const &start,
		         char const *start_after, _Scan_hint &hint, char const **after)
		: _base(base), _max_len(max_len), _tags(start, start_after, hint, after) { }

		bool _inside(char const *p) const
		{
			unsigned long const p_addr = (unsigned long)p,
			                    b_addr = (unsigned long)_base;
			return p_addr >= b_addr && p_addr - b_addr < _max_len;
		}

		/* characters of the region from 'p' on, 'p' lying inside */
		unsigned long _rest_from(char const *p) const
		{
			return _max_len - (unsigned long)(p - _base);
		}

		/* the character directly after the element's final '>' */
		char const *_end() const { return _tags.end_tag.next_token().start(); }

		char const *_following_position() const;

		bool _node_valid_at(char const *p) const;

		/*
		 * Step to the element that follows the one ending at 'from', within
		 * this node's region: 'sibling' becomes it and 'from' its end. False
		 * when no valid element follows, what 'last()' and 'next()' ask.
		 */
		bool _following_sibling(char const *&from, _Scan_hint &hint, Xml_node &sibling) const;

		/* the token after the start tag's name, where attributes begin */
		Token _first_attribute_token() const { return _tags.start_tag.name().next(); }

	public:

		/**
		 * Constructor
		 *
		 * \throw Xml_attribute::Invalid_syntax  the region holds no
		 *        well-formed element at its first tag
		 */
		Xml_node(char const *base, unsigned long max_len);

		Xml_node next() const;

		bool last(char const *type = nullptr) const;

		bool has_attribute(char const *name = nullptr) const;

		template <typename FN>
		void visit_sub_nodes(FN const &fn) const;

		bool type_is(char const *type) const
		{
			return Xml_scan::query_is(type, _tags.start_tag.name());
		}

		/* calls 'fn' for every attribute of the start tag, in document order */
		template <typename FN>
		void for_each_attribute(FN const &fn) const
		{
			Xml_attribute::for_each_from(_first_attribute_token(),
				[&] (Xml_attribute const &a) { fn(a); return false; });
		}

		template <typename FN>
		void find_attribute(char const *name, FN const &fn) const
		{
			for_each_attribute([&] (Xml_attribute const &a) {
				if (a.name_is(name))
					fn(a); });
		}

		void print_text(Output &output) const;
};

#include "tag.h"
#include "comment.h"
#include "element.h"
#include "navigation.h"
