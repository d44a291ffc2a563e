#pragma once

/*
 * Scanning primitives of the reader on raw positions of a bounded text
 *
 * Each one finds what stepping token by token would find, in fewer
 * steps: runs are measured by table lookups, closing quotes and markup
 * characters by vector compares. Each scan is written as its plain loop,
 * which is the whole scan where there is no vector unit; the vector part
 * in front finds the answer or moves the loop's start ahead. 'end' is the
 * end of the text; every caller guarantees that the text is below 4 GiB.
 */

#include <cstring>

#include "char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ombrel::Xml_scan {

#if defined(__SSE2__)
	/*
	 * The vector part of the scans for NUL and one or two further
	 * characters, the stops: 'mask' has bit i set when byte i of the 16
	 * at 'p' is a stop.
	 */
	template <char A, char B = A, char C = B>
	struct Stops
	{
		static __m128i hits(__m128i v)
		{
			__m128i h = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(A)),
			                         _mm_cmpeq_epi8(v, _mm_setzero_si128()));
			if constexpr (B != A)
				h = _mm_or_si128(h, _mm_cmpeq_epi8(v, _mm_set1_epi8(B)));
			if constexpr (C != B)
				h = _mm_or_si128(h, _mm_cmpeq_epi8(v, _mm_set1_epi8(C)));
			return h;
		}

		static unsigned mask(char const *p)
		{
			return (unsigned)_mm_movemask_epi8(hits(_mm_loadu_si128((__m128i const *)p)));
		}

		/*
		 * The first stop from 'p' on before the last (end - p) % 16
		 * bytes, or null: what the scans ask once their first 16 bytes
		 * held none. The next 48 are tried 16 at a time still; a longer
		 * stretch goes 64 at a time, its four blocks tested with one mask.
		 */
		__attribute__((noinline)) static char const *find_far(char const *p, char const *end)
		{
			for (int i = 0; i < 3 && end - p >= 16; i++, p += 16)
				if (unsigned const m = mask(p))
					return p + __builtin_ctz(m);

			for (; end - p >= 64; p += 64) {
				__m128i const h0 = hits(_mm_loadu_si128((__m128i const *)p)),
				              h1 = hits(_mm_loadu_si128((__m128i const *)(p + 16))),
				              h2 = hits(_mm_loadu_si128((__m128i const *)(p + 32))),
				              h3 = hits(_mm_loadu_si128((__m128i const *)(p + 48)));
				if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))))
					continue;
				unsigned long const m = (unsigned long)(unsigned)_mm_movemask_epi8(h0)
				                      | (unsigned long)(unsigned)_mm_movemask_epi8(h1) << 16
				                      | (unsigned long)(unsigned)_mm_movemask_epi8(h2) << 32
				                      | (unsigned long)(unsigned)_mm_movemask_epi8(h3) << 48;
				return p + __builtin_ctzl(m);
			}

			for (; end - p >= 16; p += 16)
				if (unsigned const m = mask(p))
					return p + __builtin_ctz(m);
			return nullptr;
		}

		/*
		 * Move 'p' to the first stop from 'p' on and return true, or,
		 * when there is none, to the last (end - p) % 16 bytes, which the
		 * scan's own loop then reads, and return false. The first 16
		 * bytes are tried here, inline: markup is mostly near.
		 */
		static bool find(char const *&p, char const *end)
		{
			if (end - p < 16)
				return false;
			if (unsigned const m = mask(p)) {
				p += __builtin_ctz(m);
				return true;
			}
			if (char const *const stop = find_far(p + 16, end)) {
				p = stop;
				return true;
			}
			p = end - (end - p) % 16;
			return false;
		}
	};
#endif

	/* the first '<', '"' or NUL from 'p' on, or 'end': in character data
	 * nothing else can begin a tag, a comment, a string or the end */
	inline char const *find_markup(char const *p, char const *end)
	{
		/*
		 * Markup mostly follows within a few characters, a line break
		 * and indentation: those are tried one by one, which the
		 * processor runs ahead on, as it cannot on a position that a
		 * vector compare must compute first
		 */
		if (end - p >= 4) {
			/* one bound check and a table lookup a character */
			for (unsigned i = 0; i < 4; i++)
				if (Xml_char::markup((unsigned char)p[i]))
					return p + i;
			p += 4;
		} else
			for (unsigned i = 0; i < 4; i++, p++)
				if (p == end || *p == '<' || *p == '"' || *p == 0)
					return p;
#if defined(__SSE2__)
		if (Stops<'<', '"'>::find(p, end))
			return p;
#endif
		while (p < end && *p != '<' && *p != '"' && *p != 0)
			p++;
		return p;
	}

	/*
	 * Length of the quoted string at 'p' including both quotes, or 0 when
	 * it is unterminated: the first '"' after the opening one closes it,
	 * and a NUL before the character in front of that quote ends the text
	 */
	inline unsigned long quoted_len(char const *p, char const *end)
	{
		/* the first '"' or NUL after the opening quote decides */
		char const *q = p + 1;
#if defined(__SSE2__)
		if (Stops<'"'>::find(q, end) && *q == '"')
			return (unsigned long)(q - p) + 1;
#endif
		while (q < end && *q != '"' && *q != 0)
			q++;
		if (q >= end)
			return 0;

		/* a NUL belongs to the string only directly before its closing quote */
		if (*q == 0) {
			if (q + 1 >= end || q[1] != '"')
				return 0;
			q++;
		}
		return (unsigned long)(q - p) + 1;
	}

	/*
	 * Where a walk that looks only for start and end tags goes on after
	 * the tag-like text at the '<' at 'p', followed by a name: a tag
	 * whose first '>' outside quoted strings follows a '/' is no start
	 * tag, and whether it is an empty-element tag or no tag at all, a walk
	 * over it as over text meets only its quoted strings and goes on
	 * behind that '>'. A walk over text from 'p' on, which the walks do
	 * at a '<' that begins no tag, likewise reaches the first '<', NUL or
	 * unterminated string outside quoted strings, where no tag can go on,
	 * so the walk may go on from there. Null when the text may begin a
	 * start tag, which only its recognition tells.
	 */
	inline char const *pass_over_no_start_tag(char const *p, char const *end)
	{
		/* what the first '>', '<' or NUL outside strings at 'q' tells */
		auto const at_stop = [] (char const *q, char const *end) -> char const * {
			return (q < end && *q == '>') ? (q[-1] == '/' ? q + 1 : nullptr) : q; };

		for (char const *q = p + 1;;) {
#if defined(__SSE2__)
			if (!Stops<'<', '"', '>'>::find(q, end))
#endif
				while (q < end && *q != '<' && *q != '"' && *q != '>' && *q != 0)
					q++;
			if (q == end || *q != '"')
				return at_stop(q, end);

#if defined(__SSE2__)
			/*
			 * A tag with a quoted string mostly has more: in the 16 bytes
			 * from this quote on, the strings are told apart by the
			 * parity of the quotes in front, and the first '>', '<' or
			 * NUL outside them is found at once. A NUL inside a string,
			 * which may end it, or no stop before a string still open at
			 * the end of the 16 leaves it to the string scan below, as
			 * does the end of the text nearby.
			 */
			if (end - q >= 16) {
				auto const mask = [&] (__m128i v, char c) {
					return (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))); };
				__m128i const v = _mm_loadu_si128((__m128i const *)q);
				unsigned const nuls = mask(v, 0);

				/* bit i: position i lies inside a string, its opening quote included */
				unsigned inside = mask(v, '"');
				inside ^= inside << 1;
				inside ^= inside << 2;
				inside ^= inside << 4;
				inside ^= inside << 8;
				inside &= 0xffff;

				unsigned const stops = (mask(v, '>') | mask(v, '<') | nuls) & ~inside;
				if (!(nuls & inside)) {
					if (stops)
						return at_stop(q + __builtin_ctz(stops), end);

					/* no string open at the end: the walk goes on behind */
					if (!(inside >> 15)) {
						q += 16;
						continue;
					}
				}
			}
#endif
			unsigned long const len = quoted_len(q, end);
			if (!len)
				return q;
			q += len;
		}
	}

	/* the first "-->" from 'p' on that ends by 'end', or null */
	inline char const *find_comment_closer(char const *p, char const *end)
	{
#if defined(__SSE2__)
		/* from one '-' to the next: a comment holds few */
		for (; end - p >= 16; p += 16) {
			unsigned m = (unsigned)_mm_movemask_epi8(
				_mm_cmpeq_epi8(_mm_loadu_si128((__m128i const *)p), _mm_set1_epi8('-')));
			for (; m; m &= m - 1) {
				char const *const dash = p + __builtin_ctz(m);
				if (end - dash < 3)
					return nullptr;
				if (dash[1] == '-' && dash[2] == '>')
					return dash;
			}
		}
#endif
		for (; end - p >= 3; p++)
			if (p[0] == '-' && p[1] == '-' && p[2] == '>')
				return p;
		return nullptr;
	}

	inline char const *skip_whitespace(char const *p, char const *end)
	{
		while (p < end && Xml_char::whitespace((unsigned char)*p))
			p++;
		return p;
	}

	/* length of the identifier at 'p', whose first character is one */
	inline unsigned long identifier_len(char const *p, char const *end)
	{
		char const *q = p + 1;

		/* names are short: where 8 characters remain, they are tested
		 * without a bound check each */
		if (end - q >= 8) {
			for (unsigned i = 0; i < 8; i++)
				if (!Xml_char::identifier_char((unsigned char)q[i], 1))
					return i + 1;
			q += 8;
		}
		while (q < end && Xml_char::identifier_char((unsigned char)*q, 1))
			q++;
		return (unsigned long)(q - p);
	}

	/* one name="value" attribute beginning at 'd', whitespace in front allowed */
	struct Attribute
	{
		char const   *name;
		unsigned long name_len;
		char const   *equals;
		char const   *value;
		unsigned long value_len;  /* quotes included */

		bool parse(char const *d, char const *end)
		{
			/*
			 * The two cases mostly met are tried first, as what the
			 * plain skip below finds for them: one space in front of
			 * the name, and the end of the tag directly behind its
			 * last attribute
			 */
			if (end - d >= 2 && d[0] == ' ' && Xml_char::identifier_start((unsigned char)d[1]))
				name = d + 1;
			else if (end - d >= 1 && (d[0] == '/' || d[0] == '>')) {
				name = d;
				return false;
			} else {
				name = skip_whitespace(d, end);
				if (name >= end || !Xml_char::identifier_start((unsigned char)*name))
					return false;
			}
			name_len = identifier_len(name, end);

			/* name="value" as mostly written, with no whitespace to skip */
			equals = name + name_len;
			if (end - equals >= 2 && equals[0] == '=' && equals[1] == '"')
				value = equals + 1;
			else {
				equals = skip_whitespace(equals, end);
				if (equals >= end || *equals != '=')
					return false;

				value = skip_whitespace(equals + 1, end);
				if (value >= end || *value != '"')
					return false;
			}
			value_len = quoted_len(value, end);
			return value_len != 0;
		}

		char const *next() const { return value + value_len; }
	};

	/*
	 * What a walk tells on its way, to a party that wants to know what it
	 * passes over or the start tags' contents without reading them again.
	 * Of each tag it tries: 'name' once the tag's name is known, then
	 * 'attribute' for each attribute in document order; a tag that turns
	 * out to be none has been told in part, and the next one told begins
	 * with 'name' again. Between tags: 'text' for each run outside markup,
	 * a quoted string being one run of its own; 'unclosed_comment' for a
	 * "<!--" that no "-->" closes, which is then read on as markup; and
	 * 'not_a_tag' for any other '<' at which no tag begins, which is
	 * passed over as text. By default nobody is told, and the empty hooks
	 * compile to nothing; an observer derives from this one and hides the
	 * hooks it wants.
	 */
	struct No_tag_observer
	{
		void name(char const *, unsigned long) { }
		void attribute(Attribute const &) { }
		void text(char const * /* from */, char const * /* to */) { }
		void unclosed_comment(char const * /* at */) { }
		void not_a_tag(char const * /* at */) { }
	};

	/* the position after the attributes from 'd' on, and after the
	 * whitespace behind them */
	template <typename OBSERVER = No_tag_observer>
	__attribute__((always_inline))  /* into the tag recognition: it runs once per tag */
	inline char const *skip_attributes(char const *d, char const *end, OBSERVER &&observer = { })
	{
		Attribute a;
		for (; a.parse(d, end); d = a.next())
			observer.attribute(a);

		/* a parse that fails has skipped the whitespace at 'd' first */
		return a.name;
	}

	/*
	 * What the '<' at 'p' begins: a start, end or empty-element tag, or
	 * none. A tag is '<', '/' for an end tag, a name, for the other
	 * tags any attributes, whitespace, '/' for an empty-element tag, and
	 * '>'. Found on raw positions, so that walks over many tags build
	 * no objects for them.
	 */
	struct Tag_shape
	{
		/* the reader's one set of tag kinds, 'Xml_node::Tag::Kind' */
		enum Kind { START = 0, END = 1, EMPTY = 2, INVALID = 3 };

		Kind          kind     = INVALID;
		char const   *name     = nullptr;  /* null when no name follows */
		unsigned long name_len = 0;
		char const   *after    = nullptr;  /* behind the '>', null for no tag */

		Tag_shape() { }

		template <typename OBSERVER = No_tag_observer>
		Tag_shape(char const *p, char const *end, OBSERVER &&observer = { })
		{
			recognise(p, end, observer);
		}

		/*
		 * Become the shape at 'p', written in place: inlined into each
		 * walk, which runs it at every '<'. A shape built apart and copied
		 * would be stored field by field and loaded as a whole, which
		 * defeats store-to-load forwarding.
		 */
		template <typename OBSERVER = No_tag_observer>
		__attribute__((always_inline)) void recognise(char const *p, char const *end, OBSERVER &&observer = { })
		{
			kind = INVALID;
			name = after = nullptr;
			name_len = 0;

			/* a jump on the character after the '<': a name begins a
			 * start or empty-element tag, a '/' and a name an end tag */
			if (end - p < 2)
				return;
			char const *n = p + 1;
			bool end_tag = false;
			if (!Xml_char::identifier_start((unsigned char)*n)) {
				if (*n != '/')
					return;
				end_tag = true;
				n++;
				if (n == end || !Xml_char::identifier_start((unsigned char)*n))
					return;
			}

			/* the name is kept when what follows it fails, too */
			name     = n;
			name_len = identifier_len(n, end);
			observer.name(name, name_len);

			/* an end tag has no attributes */
			char const *d = end_tag ? skip_whitespace(n + name_len, end)
			                        : skip_attributes(n + name_len, end, observer);
			if (d == end)
				return;

			bool const empty = (*d == '/');
			if (empty) {
				if (end_tag || ++d == end)
					return;
			}
			if (*d != '>')
				return;

			kind  = end_tag ? END : empty ? EMPTY : START;
			after = d + 1;
		}
	};

	/* the name tokens of two tags have the same length and characters */
	template <typename TOKEN>
	bool same_name(TOKEN const &a, TOKEN const &b)
	{
		return a.len() == b.len() && !memcmp(a.start(), b.start(), a.len());
	}

	/* a NUL-terminated query (null counts as empty) equals a name token
	 * when both have the same length and bytes, case-sensitive */
	template <typename TOKEN>
	__attribute__((always_inline))  /* a query is nearly always a literal: its length folds */
	inline bool query_is(char const *query, TOKEN const &name)
	{
		unsigned long const n = query ? strlen(query) : 0;
		return n == name.len() && (n == 0 || !memcmp(query, name.start(), n));
	}
}
