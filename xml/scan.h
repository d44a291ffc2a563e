#pragma once

/*
 * Scanning primitives of the reader on raw positions of a bounded text
 *
 * Each one finds what stepping token by token would find, in fewer
 * steps: runs are measured by table lookups, closing quotes and markup
 * characters by memchr and vector compares. 'end' is the end of the
 * text; every caller guarantees that the text is below 4 GiB.
 */

#include <cstring>

#include "char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ombrel::Xml_scan {

	/* the first '<', '"' or NUL from 'p' on, or 'end': in character data
	 * nothing else can begin a tag, a comment, a string or the end */
	inline char const *find_markup(char const *p, char const *end)
	{
#if defined(__SSE2__)
		__m128i const lt = _mm_set1_epi8('<'), quote = _mm_set1_epi8('"'),
		              nul = _mm_setzero_si128();
		while (end - p >= 16) {
			__m128i const v = _mm_loadu_si128((__m128i const *)p);
			int const hits = _mm_movemask_epi8(_mm_or_si128(
				_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, quote)),
				_mm_cmpeq_epi8(v, nul)));
			if (hits)
				return p + __builtin_ctz((unsigned)hits);
			p += 16;
		}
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
		__m128i const quote = _mm_set1_epi8('"'), nul = _mm_setzero_si128();
		while (end - q >= 16) {
			__m128i const v = _mm_loadu_si128((__m128i const *)q);
			int const hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote),
			                                                _mm_cmpeq_epi8(v, nul)));
			if (hits) {
				q += __builtin_ctz((unsigned)hits);
				break;
			}
			q += 16;
		}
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
			name = skip_whitespace(d, end);
			if (name >= end || !Xml_char::identifier_start((unsigned char)*name))
				return false;
			name_len = identifier_len(name, end);

			equals = skip_whitespace(name + name_len, end);
			if (equals >= end || *equals != '=')
				return false;

			value = skip_whitespace(equals + 1, end);
			if (value >= end || *value != '"')
				return false;
			value_len = quoted_len(value, end);
			return value_len != 0;
		}

		char const *next() const { return value + value_len; }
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
	bool query_is(char const *query, TOKEN const &name)
	{
		unsigned long const n = query ? strlen(query) : 0;
		return n == name.len() && (n == 0 || !memcmp(query, name.start(), n));
	}
}
