#pragma once

/*
 * Token scanner of the XML reader
 *
 * A token is a view of one lexical unit at a position of a read-only text
 * that need not be NUL-terminated: every scan is bounded by '_max_len', the
 * number of characters that remain from '_start' on.
 *
 * Texts of 4 GiB and more are rejected: a token whose maximum length is
 * 2^32 or more has length 0 (kind END). Positions inside a token are
 * counted in 32 bits, so this keeps every run and quoted-string scan
 * exact, and it bounds the reader's element depth and sub-node counters
 * far below their 32-bit limits. Every token of a text descends from the
 * one built over the whole text, so a text that large yields no token at
 * all and therefore no element.
 */

#include "char_class.h"
#include "scan.h"

namespace Ombrel {

	/* length of a NUL-terminated string, 0 for a null pointer */
	inline unsigned long strlen(char const *s)
	{
		if (!s)
			return 0;

		unsigned long n = 0;
		while (s[n])
			n++;
		return n;
	}

	template <typename SCANNER_POLICY> class Token;

	/*
	 * Declared for the reader's own tests and defined only there: their
	 * way to the private helpers whose contract the public layer cannot
	 * show on its own (a classification with a shorter reach, an
	 * end-tag search that adds to a counter handed in)
	 */
	struct Xml_reader_internals;
}


template <typename SCANNER_POLICY>
class Ombrel::Token
{
	public:

		enum Kind { SINGLE_CHAR = 0, NUMBER = 1, IDENTIFIER = 2,
		            QUOTED_STRING = 3, WHITESPACE = 4, END = 5 };

		/* the longest text a token may lie in, see the header comment */
		static constexpr unsigned long MAX_TEXT_LEN = 1ul << 32;

	private:

		friend struct Xml_reader_internals;

		char const    *_start;
		unsigned long  _max_len;
		unsigned long  _len;

		unsigned char _at(unsigned long i) const { return (unsigned char)_start[i]; }

		/* the closing quote is tested before the NUL, so a NUL directly
		 * in front of the closing quote belongs to the string */
		unsigned long _quoted_len(unsigned long reach) const
		{
			return Xml_scan::quoted_len(_start, _start + reach);
		}

		template <typename PRED>
		unsigned long _run(PRED pred) const
		{
			unsigned i = 0;
			while (i < _max_len && pred(_at(i), i))
				i++;
			return i;
		}

		unsigned long _calc_len() const
		{
			if (!_start || _max_len == 0 || _max_len >= MAX_TEXT_LEN)
				return 0;

			unsigned char const c = _at(0);

			if (c == 0)
				return 0;

			if (Xml_char::identifier_start(c))
				return _run([] (unsigned char ch, unsigned i) {
					return SCANNER_POLICY::identifier_char((char)ch, i); });

			if (Xml_char::digit(c))
				return _run([] (unsigned char ch, unsigned) {
					return Xml_char::digit(ch); });

			if (Xml_char::whitespace(c))
				return _run([] (unsigned char ch, unsigned) {
					return Xml_char::whitespace(ch); });

			if (c == '"')
				return _quoted_len(_max_len);

			return 1;
		}

		Token(char const *start, unsigned long max_len, unsigned long len)
		: _start(start), _max_len(max_len), _len(len) { }

		/**
		 * Classify the character at '_start', with 'reach' limiting the
		 * closing-quote scan
		 */
		Kind _type(unsigned long reach) const
		{
			if (reach == 0 || !_start)
				return END;

			unsigned char const c = _at(0);

			if (c == 0)                          return END;
			if (Xml_char::identifier_start(c))   return IDENTIFIER;
			if (Xml_char::digit(c))              return NUMBER;
			if (Xml_char::whitespace(c))         return WHITESPACE;
			if (c == '"')
				return _quoted_len(reach) ? QUOTED_STRING : END;

			return SINGLE_CHAR;
		}

	public:

		/* the default token: no start, no length, the largest maximum length */
		Token() : _start(nullptr), _max_len(~0ul), _len(0) { }

		Token(char const *start, unsigned long max_len)
		: _start(start), _max_len(max_len), _len(_calc_len()) { }

		/*
		 * The token at 'start' whose length 'len' the caller has measured
		 * on the text by the rules of '_calc_len', as the reader's scans do
		 */
		static Token measured(char const *start, unsigned long max_len, unsigned long len)
		{
			return Token(start, max_len, len);
		}

		Kind type() const
		{
			/*
			 * A token that begins with a double quote got its non-zero
			 * length from the closing-quote scan, and that scan repeated
			 * within the token's own length finds the same quote. So the
			 * length alone answers, without scanning the string again.
			 */
			if (_len && _at(0) == '"')
				return QUOTED_STRING;

			return _type(_len);
		}

		char const   *start()   const { return _start; }
		unsigned long len()     const { return _len; }
		unsigned long max_len() const { return _max_len; }

		bool valid() const { return _start && _len; }

		Token next() const { return Token(_start + _len, _max_len - _len); }

		Token skip_whitespace() const
		{
			return (type() == WHITESPACE) ? next() : *this;
		}
};
