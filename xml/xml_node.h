#pragma once

/*
 * Read-only view of one XML element of a bounded text
 *
 * A node is three words and a few tokens: it points into the text, owns
 * nothing, allocates nothing and recomputes every answer from the text.
 * Nesting is tracked with a counter, never by recursion.
 *
 * The class is declared here; its parts are defined in the headers of
 * xml/xml_node/, included at the end and nowhere else: tag and comment
 * recognition, element structure, and navigation and queries.
 *
 * The class has three parts, in this order: the public operations on a
 * node; the structure layer, public for diagnostics such as the
 * launcher's configuration check; and the private part. The structure
 * layer is 'Tag' (what begins at a token), 'Comment', 'Tags' (an
 * element's start tag, end tag and sub-node count, found from a region's
 * start), 'find_tag' and 'Walk' (the walk from tag to tag that the
 * element search takes, telling an observer what it passes over). With
 * the public operations they are what code outside the reader may build
 * on.
 */

#include "../base/output.h"
#include "xml_attribute.h"

namespace Ombrel { class Xml_node; }


class Ombrel::Xml_node
{
	public:

		using Token = Xml_attribute::Token;

		class Nonexistent_sub_node : public Exception { };

		class Tag;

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

		/*
		 * Calls 'fn' for each direct sub-node in document order. The walk
		 * that finds the sub-nodes tells 'observer', an
		 * 'Xml_scan::No_tag_observer' by its methods, what it passes over
		 * in front of each sub-node and behind the last, and of each tag
		 * it tries on the way, the sub-node's start tag last: so before
		 * 'fn' gets the node, 'observer' has been told its name and, in
		 * document order, the attributes that 'for_each_attribute' gives.
		 * The walk ends at the first tag that begins no well-formed
		 * sub-node, normally the end tag, which is told too.
		 */
		template <typename FN, typename OBSERVER = Xml_scan::No_tag_observer>
		void visit_sub_nodes(FN const &fn, OBSERVER &&observer = { }) const;

		/*
		 * Calls 'fn' for this node and then for each sibling after it, in
		 * document order: of a sub-node, what the parent's
		 * 'visit_sub_nodes' visits from this one on. 'observer' is told of
		 * the siblings' start tags as there; this node's it is not.
		 */
		template <typename FN, typename OBSERVER = Xml_scan::No_tag_observer>
		void visit_self_and_following_siblings(FN const &fn, OBSERVER &&observer = { }) const;

		bool type_is(char const *type) const
		{
			return Xml_scan::query_is(type, _tags.start_tag.name());
		}

		/* the element's start tag, whose token reaches to the end of the
		 * node's region */
		Tag const &start_tag() const { return _tags.start_tag; }

		/* the tag that ends the element: its end tag, or of an empty
		 * element its start tag; the element ends behind it */
		Tag const &end_tag() const { return _tags.end_tag; }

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


		/*
		 * The structure layer
		 */

		/* start, end or empty-element tag beginning at a token */
		class Tag
		{
			public:

				/* START 0, END 1, EMPTY 2, INVALID 3: the kinds the
				 * walks recognise, one enumeration for both */
				using Kind = Xml_scan::Tag_shape::Kind;

				static constexpr Kind START   = Xml_scan::Tag_shape::START,
				                      END     = Xml_scan::Tag_shape::END,
				                      EMPTY   = Xml_scan::Tag_shape::EMPTY,
				                      INVALID = Xml_scan::Tag_shape::INVALID;

				/*
				 * Recognise the tag at 't'. 'after', when given, receives
				 * the position after its closing '>', null when no tag is
				 * recognised. At the default token this is the invalid
				 * tag, without a name.
				 */
				explicit Tag(Token t, char const **after = nullptr);

				Kind  kind()  const { return _kind; }
				Token name()  const { return _name; }
				Token token() const { return _token; }

				/* the token directly after the tag's closing '>' */
				Token next_token() const;

			private:

				friend class Xml_node;

				Token _token;
				Token _name;
				Kind  _kind;

				/* what the '<' of token 't' begins, none for another token */
				static Xml_scan::Tag_shape _shape_at(Token t);

				/* the tag of 'shape', found at token 't'; 'after', when
				 * given, receives the position after its '>' */
				Tag(Token t, Xml_scan::Tag_shape const &shape, char const **after = nullptr);

				/* become that tag, written in place, for the reason
				 * 'Xml_scan::Tag_shape::recognise' is: a walk gives each
				 * node's tags so */
				void _become(Token t, Xml_scan::Tag_shape const &shape);
		};

		/* comment from "<!--" to the first following "-->" */
		class Comment
		{
			public:

				explicit Comment(Token t);

				bool  valid()      const { return _valid; }
				Token next_token() const { return _next_token; }

			private:

				Token _next_token;
				bool  _valid;
		};

		struct Tags
		{
			int sub_node_count;
			Tag start_tag;
			Tag end_tag;

			/* the element at the first tag of the region */
			Tags(char const *base, unsigned long max_len);

			bool valid() const
			{
				return start_tag.kind() == Tag::EMPTY
				    || (start_tag.kind() == Tag::START && end_tag.kind() == Tag::END);
			}
		};

		/*
		 * The walk from 't' to the first token at which a START, END or
		 * EMPTY tag begins (or to a token of length 0), passing over
		 * comments, strings and anything else, as the element search does
		 */
		static Token find_tag(Token t) { return _skip_to_tag(t); }

		/*
		 * That walk step by step, from tag to tag, telling an observer
		 * what it passes over; defined below the class
		 */
		class Walk;

	private:

		friend struct Xml_reader_internals;

		/*
		 * What one operation learned while it scanned, for the rest of
		 * the same operation: a failed search for a comment's closer
		 * proves that no "-->" begins at or after its start, up to the
		 * end of the region. Later openers in that stretch then fail at
		 * once instead of searching to the end again, which keeps texts
		 * full of unclosed "<!--" linear. It lives on the operation's
		 * stack (or in its 'Walk') and is never kept between calls.
		 */
		struct Scan_hint
		{
			char const *no_closer_from = nullptr;
			char const *region_end     = nullptr;
		};

		char const    *_base;
		unsigned long  _max_len;
		Tags           _tags;

		/*
		 * One step of the walks, on raw positions: 'p' moves to the next
		 * token, before 'end', at which a START, END or EMPTY tag begins,
		 * or to the first token of length 0. 'tag' becomes the shape of
		 * the tag found there, of kind INVALID at a token of length 0.
		 * 'observer' is told what is passed over and of each tag tried on
		 * the way. 'below_sub_nodes' tells a walk that only looks for
		 * start and end tags, as the end-tag search does below an
		 * element's direct sub-nodes: it may pass over any other tag as
		 * text, which changes nothing of what it finds, and 'tag' is
		 * then of kind START or END only.
		 */
		template <typename OBSERVER = Xml_scan::No_tag_observer>
		static void _next_tag(char const *&p, char const *end, Scan_hint &hint,
		                      Xml_scan::Tag_shape &tag, OBSERVER &&observer = { },
		                      bool below_sub_nodes = false);

		/*
		 * Where a walk resumes after the comment that begins at the '<'
		 * at 'p', before 'end': at the closer's second character, after
		 * the one-character token '-'. Null when no comment begins there.
		 */
		static char const *_after_comment(char const *p, char const *end, Scan_hint &hint);

		/*
		 * 'find_tag', handing out what the walk learns on the way when
		 * asked: the tag found, and the position after it
		 */
		static Token _skip_to_tag(Token t, Scan_hint *hint = nullptr,
		                          Tag *tag = nullptr, char const **after = nullptr);

		/* the walk from behind a direct sub-node's start tag to behind
		 * its end tag, defined with the end-tag search */
		static bool _pass_over_sub_node(char const *&p, char const *end, Scan_hint &hint);

		/*
		 * The end tag that closes the element of 'start', adding the direct
		 * sub-nodes met to 'sub_node_count'. 'start_after', when known, is
		 * the position after the start tag; 'after', when given, receives
		 * the position after the end tag.
		 */
		static Tag _search_end_tag(Tag start, int &sub_node_count, Scan_hint *hint = nullptr,
		                           char const *start_after = nullptr, char const **after = nullptr);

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

		/*
		 * Point 'node' at the element whose start tag is the first tag
		 * from 'p' on, within this node's region, its region beginning at
		 * 'base' or, when 'base' is null, at that start tag. 'from'
		 * becomes the position after the element. False when no valid
		 * element begins there. The node's parts are written in place:
		 * a walk over many siblings copies no node, tag or token.
		 */
		template <typename OBSERVER = Xml_scan::No_tag_observer>
		bool _point_at(Xml_node &node, char const *base, char const *p,
		               Scan_hint &hint, char const *&from, OBSERVER &&observer = { }) const;

		/* the token after the start tag's name, where attributes begin */
		Token _first_attribute_token() const { return _tags.start_tag.name().next(); }
};


/*
 * The walk of 'find_tag' step by step: from the start of a token on,
 * each 'next' goes to the next START, END or EMPTY tag, passing over
 * comments, strings and anything else as the element search does. What
 * it learns of comment closers it keeps for its later steps, so a walk
 * over a text full of unclosed "<!--" stays linear.
 */
class Ombrel::Xml_node::Walk
{
	public:

		/* from the start of 't' to the end of its text */
		explicit Walk(Token t);

		/*
		 * The next tag, the walk then standing behind its '>'; the
		 * INVALID tag where the walk ends, at a NUL, a double quote that
		 * is never closed, or the end of the text. 'observer' is told what
		 * is passed over on the way and of each tag tried, the one found
		 * last (see 'Xml_scan::No_tag_observer').
		 */
		template <typename OBSERVER = Xml_scan::No_tag_observer>
		Tag next(OBSERVER &&observer = { });

		/* behind the last tag found, or where the walk ended */
		char const *at() const { return _p; }

	private:

		char const *_p;
		char const *_end;
		Scan_hint  _hint { };
};

/* the parts check that they are included from here */
#define OMBREL_XML_NODE_PARTS
#include "xml_node/tag.h"
#include "xml_node/comment.h"
#include "xml_node/element.h"
#include "xml_node/navigation.h"
#undef OMBREL_XML_NODE_PARTS
