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

#include <xml/char_class.h>
#include <base/exception.h>
#include <base/output.h>

/*
 * The reader written plainly, step by step as its definition reads, with
 * none of the production reader's shortcuts: the differential tests and
 * fuzzers hold every answer of the production reader against this one.
 */
namespace Reference {
	using Ombrel::Exception;
	using Ombrel::Output;

	/* the character classes are a table of facts, shared with the reader */
	namespace Xml_char = Ombrel::Xml_char;
}

namespace Reference {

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
}


template <typename SCANNER_POLICY>
class Reference::Token
{
	public:

		enum Kind { SINGLE_CHAR = 0, NUMBER = 1, IDENTIFIER = 2,
		            QUOTED_STRING = 3, WHITESPACE = 4, END = 5 };

		/* the longest text a token may lie in, see the header comment */
		static constexpr unsigned long MAX_TEXT_LEN = 1ul << 32;

	private:

		char const    *_start;
		unsigned long  _max_len;
		unsigned long  _len;

		unsigned char _at(unsigned long i) const { return (unsigned char)_start[i]; }

		unsigned long _quoted_len(unsigned long reach) const
		{
			/* the closing quote is tested before the NUL, so a NUL
			 * directly in front of the closing quote belongs to the string */
			for (unsigned i = 0; ; i++) {
				if ((unsigned long)i + 1 >= reach)
					return 0;
				if (_at(i + 1) == '"')
					return (unsigned)(i + 2);
				if (_at(i) == 0)
					return 0;
			}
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

		Kind type() const { return _type(_len); }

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
