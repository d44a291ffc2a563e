#pragma once

/*
 * Character classes of the XML reader, one table lookup per test
 *
 * Characters are unsigned bytes. Only the 52 ASCII letters are letters
 * (no byte of 0x80 or above is), and only tab, line feed and space are
 * whitespace: a carriage return is an ordinary character.
 */

namespace Ombrel::Xml_char {

	enum : unsigned char {
		LETTER     = 1 << 0,
		DIGIT      = 1 << 1,
		WHITESPACE = 1 << 2,
		ID_START   = 1 << 3,  /* letter, '_' or ':' */
		ID_FOLLOW  = 1 << 4,  /* any identifier character after the first */
		MARKUP     = 1 << 5,  /* '<', '"' or NUL: where character data stops */
	};

	struct Table
	{
		unsigned char bits[256] { };

		constexpr Table()
		{
			for (unsigned c = 0; c < 256; c++) {

				/* clearing bit 5 folds lower case onto upper case */
				unsigned const upper = c & ~0x20u;
				if (upper >= 'A' && upper <= 'Z')
					bits[c] |= LETTER | ID_START | ID_FOLLOW;

				if (c >= '0' && c <= '9')
					bits[c] |= DIGIT | ID_FOLLOW;

				if (c == '\t' || c == '\n' || c == ' ')
					bits[c] |= WHITESPACE;

				if (c == '_' || c == ':')
					bits[c] |= ID_START | ID_FOLLOW;

				if (c == '-' || c == '.')
					bits[c] |= ID_FOLLOW;

				if (c == '<' || c == '"' || c == 0)
					bits[c] |= MARKUP;
			}
		}
	};

	inline constexpr Table table { };

	constexpr bool has(unsigned char c, unsigned char bit) { return table.bits[c] & bit; }

	constexpr bool letter          (unsigned char c) { return has(c, LETTER); }
	constexpr bool digit           (unsigned char c) { return has(c, DIGIT); }
	constexpr bool whitespace      (unsigned char c) { return has(c, WHITESPACE); }
	constexpr bool identifier_start(unsigned char c) { return has(c, ID_START); }
	constexpr bool markup          (unsigned char c) { return has(c, MARKUP); }
	constexpr bool identifier_char (unsigned char c, unsigned i)
	{
		return has(c, i ? ID_FOLLOW : ID_START);
	}
}
