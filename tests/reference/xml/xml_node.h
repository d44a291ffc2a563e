#pragma once

/*
 * Read-only view of one XML element of a bounded text
 *
 * A node is three words and a few tokens: it points into the text, owns
 * nothing, allocates nothing and recomputes every answer from the text.
 * Nesting is tracked with a counter, never by recursion.
 *
 * The class is declared here; its parts are defined in the headers of
 * xml_node/, included at the end and nowhere else: tag and comment
 * recognition, element structure, and navigation and queries.
 */

#include <base/output.h>
#include <reference/xml/xml_attribute.h>

namespace Reference { class Xml_node; }


class Reference::Xml_node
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

				Token _token;
				Token _name;
				Kind  _kind;

			public:

				explicit Tag(Token t);

				Kind  kind()  const { return _kind; }
				Token name()  const { return _name; }
				Token token() const { return _token; }

				/* the token directly after the tag's closing '>' */
				Token next_token() const;
		};

		/* comment from "<!--" to the first following "-->" */
		class Comment
		{
			private:

				Token _next_token;
				bool  _valid;

			public:

				explicit Comment(Token t);

				bool  valid()      const { return _valid; }
				Token next_token() const { return _next_token; }
		};

		struct Tags
		{
			int sub_node_count;
			Tag start_tag;
			Tag end_tag;

			Tags(char const *base, unsigned long max_len);

			bool valid() const
			{
				return start_tag.kind() == Tag::EMPTY
				    || (start_tag.kind() == Tag::START && end_tag.kind() == Tag::END);
			}
		};

		static Token find_tag(Token t) { return _skip_to_tag(t); }

	private:

		static Tag   _search_end_tag(Tag start, int &sub_node_count);
		static Token _skip_to_tag(Token t);

		char const    *_base;
		unsigned long  _max_len;
		Tags           _tags;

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

		char const *_following_position() const;

		bool _node_valid_at(char const *p) const;

		/* name equality of a NUL-terminated query and a name token */
		static bool _equal(char const *query, Token name);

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

		template <typename FN>
		void visit_self_and_following_siblings(FN const &fn) const;

		bool type_is(char const *type) const
		{
			return _equal(type, _tags.start_tag.name());
		}

		template <typename FN>
		void find_attribute(char const *name, FN const &fn) const
		{
			Xml_attribute::for_each_from(_first_attribute_token(),
				[&] (Xml_attribute const &a) {
					if (_equal(name, a.name()))
						fn(a);
					return false; });
		}

		void print_text(Output &output) const;
};

/* the parts check that they are included from here */
#define REFERENCE_XML_NODE_PARTS
#include <reference/xml/xml_node/tag.h>
#include <reference/xml/xml_node/comment.h>
#include <reference/xml/xml_node/element.h>
#include <reference/xml/xml_node/navigation.h>
#undef REFERENCE_XML_NODE_PARTS
