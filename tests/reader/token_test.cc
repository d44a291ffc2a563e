/* Token scanner: kinds and extents of the tokens of a bounded text */

#include <string>

#include <gtest/gtest.h>
#include <xml/xml_attribute.h>

#include <support/guarded_text.h>
#include <support/printable.h>
#include <support/reader_internals.h>

using Token = Ombrel::Xml_attribute::Token;

namespace {

/* one letter per kind, followed by the token's length */
char kind_letter(Token::Kind k)
{
	// Without a default label the compiler can warn when a new kind is not handled here. The '?'
	// is reached only by a value outside the enumeration.
	switch (k) {
	case Token::SINGLE_CHAR:   return 'S';
	case Token::NUMBER:        return 'N';
	case Token::IDENTIFIER:    return 'I';
	case Token::QUOTED_STRING: return 'Q';
	case Token::WHITESPACE:    return 'W';
	case Token::END:           return 'E';
	}
	return '?';
}

/* the walk from the first token to the first token of length 0 */
std::string walk(char const *start, unsigned long max_len)
{
	std::string out;
	Token t(start, max_len);
	for (;;) {
		if (!out.empty())
			out += ' ';
		out += kind_letter(t.type()) + std::to_string(t.len());
		// The empty token is written before the walk ends, so each result closes with its letter
		// and a 0. Stopping here is needed because next() of an empty token does not move, and the
		// loop would run forever.
		if (t.len() == 0)
			return out;
		t = t.next();
	}
}

// The bound counts like the end of the text: "abc" limited to 2 gives "I2 E0". A quoted string
// whose closing quote lies beyond the bound is no token, so "\"ab\"" gives "Q4 E0" with 4 but "E0"
// with 3. A NUL right before the closing quote belongs to the string, whereas one followed by
// another character ends the text.
struct Walk_case { std::string text; long max_len; char const *tokens; };

/* max_len -1 means the whole text */
Walk_case const walk_cases[] = {
	{ "",                     -1, "E0" },
	{ "abc",                   0, "E0" },
	{ std::string("\0a", 2),  -1, "E0" },
	{ "abc",                   2, "I2 E0" },
	{ "<a x=\"1\">w</a>",     -1, "S1 I1 W1 I1 S1 Q3 S1 I1 S1 S1 I1 S1 E0" },
	{ "-",                    -1, "S1 E0" },
	{ "-a",                   -1, "S1 I1 E0" },
	{ ".5",                   -1, "S1 N1 E0" },
	{ "12ab",                 -1, "N2 I2 E0" },
	{ "a1-._:",               -1, "I6 E0" },
	{ "_x :y",                -1, "I2 W1 I2 E0" },
	{ "3.14",                 -1, "N1 S1 N2 E0" },
	{ "-7",                   -1, "S1 N1 E0" },
	{ "\r\n",                 -1, "S1 W1 E0" },
	{ "\t\n \v\f",            -1, "W3 S1 S1 E0" },
	{ "\xc3\xa4",             -1, "S1 S1 E0" },
	{ "a\xc3\xa4",            -1, "I1 S1 S1 E0" },
	{ "[@`{",                 -1, "S1 S1 S1 S1 E0" },
	{ "\"\"",                 -1, "Q2 E0" },
	{ "\"ab\"",               -1, "Q4 E0" },
	{ "\"ab\"",                4, "Q4 E0" },
	{ "\"ab\"",                3, "E0" },
	{ "\"ab",                 -1, "E0" },
	{ "\"<>='\n\xff\"x",      -1, "Q8 I1 E0" },
	{ "'a'",                  -1, "S1 I1 S1 E0" },
	{ std::string("\"a\0\"", 4), -1, "Q4 E0" },
	{ std::string("\"\0\"", 3),  -1, "Q3 E0" },
	{ std::string("\"\0a\"", 4), -1, "E0" },
	{ "a\"b",                 -1, "I1 E0" },
	{ std::string("ab\0cd", 5), -1, "I2 E0" },
};

PRINT_CASE_BY_TEXT(Walk_case)

class Token_walk : public testing::TestWithParam<Walk_case> { };

} // namespace

TEST_P(Token_walk, kinds_and_lengths)
{
	Walk_case const &c = GetParam();
	Guarded_text const g(c.text);
	unsigned long const max_len = c.max_len < 0 ? g.len() : (unsigned long)c.max_len;

	EXPECT_EQ(walk(g.start(), max_len), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Table, Token_walk, testing::ValuesIn(walk_cases));


TEST(Token, default_token_is_empty_and_stays_so)
{
	// A default token has a null start and the largest possible bound, so only its length and kind
	// tell that there is nothing to read.
	Token const t;
	EXPECT_EQ(t.start(), nullptr);
	EXPECT_EQ(t.max_len(), ~0ul);
	EXPECT_EQ(t.len(), 0u);
	EXPECT_EQ(t.type(), Token::END);
	EXPECT_FALSE(t.valid());

	// Advancing must neither read through the null start nor take anything off the bound.
	Token const n = t.next();
	EXPECT_EQ(n.start(), nullptr);
	EXPECT_EQ(n.max_len(), ~0ul);
	EXPECT_EQ(n.len(), 0u);
}

TEST(Token, null_start_gives_end)
{
	// The bound of 10 claims readable characters, yet a null start has to be caught before any of
	// them is looked at.
	Token const t(nullptr, 10);
	EXPECT_EQ(t.len(), 0u);
	EXPECT_EQ(t.type(), Token::END);
}

TEST(Token, empty_token_does_not_move)
{
	// The quote behind the 'a' is never closed, so the second token is empty although 4 characters
	// are left.
	Guarded_text const g("a\"bc");
	Token const t = Token(g.start(), g.len()).next();
	ASSERT_EQ(t.len(), 0u);

	// Start and bound stay as they were, so a loop over next() has to test len() to come to an
	// end.
	Token const n = t.next();
	EXPECT_EQ(n.start(), t.start());
	EXPECT_EQ(n.max_len(), t.max_len());
	EXPECT_EQ(n.len(), 0u);
}

TEST(Token, next_keeps_the_rest_of_the_text)
{
	// Of 6 characters the first token takes 2, which leaves a bound of 4. The two blanks form one
	// token, not two.
	Guarded_text const g("ab  cd");
	Token const t = Token(g.start(), g.len()).next();
	EXPECT_EQ(t.start(), g.start() + 2);
	EXPECT_EQ(t.max_len(), 4u);
	EXPECT_EQ(t.len(), 2u);
	EXPECT_EQ(t.type(), Token::WHITESPACE);
}

TEST(Token, skip_whitespace_takes_one_step_only_over_whitespace)
{
	Guarded_text const g(" \t\nab cd");
	Token const t(g.start(), g.len());
	EXPECT_EQ(t.skip_whitespace().start(), g.start() + 3);

	// This token is the word "ab", so a second skip returns it unchanged and does not look ahead
	// to the blank before "cd".
	Token const word = t.skip_whitespace();
	EXPECT_EQ(word.skip_whitespace().start(), word.start());
}

TEST(Token, classification_reach_limits_the_quote_scan)
{
	Guarded_text const g("\"abc\"");
	Token const t(g.start(), g.len());
	using Internals = Ombrel::Xml_reader_internals;
	// The token was built with all 5 characters in view, so only the reach passed here makes the
	// difference. With 5 the closing quote is seen; with 4 it lies just outside, and the same
	// start counts as the end of the text.
	EXPECT_EQ(Internals::type_within(t, 5), Token::QUOTED_STRING);
	EXPECT_EQ(Internals::type_within(t, 4), Token::END);
	EXPECT_EQ(Internals::type_within(t, 0), Token::END);
}

TEST(Token, identifier_policy)
{
	using P = Ombrel::Xml_attribute::Scanner_policy_xml_identifier;

	// The second argument is the character's position in the identifier: 0 asks whether it may
	// begin one, any other value whether it may follow.
	for (char c : std::string("azAZ_:"))
		EXPECT_TRUE(P::identifier_char(c, 0) && P::identifier_char(c, 1)) << c;
	for (char c : std::string("-.09"))
		EXPECT_TRUE(!P::identifier_char(c, 0) && P::identifier_char(c, 1)) << c;
	// '@', '[', '`' and '{' are the ASCII neighbours of the two letter ranges and catch a range
	// that is off by one. The last two bytes are negative where char is signed. The message prints
	// numbers because some of these characters are not printable.
	for (char c : std::string(" \r\"'=<>/!@[`{\x80\xff", 15))
		EXPECT_FALSE(P::identifier_char(c, 0) || P::identifier_char(c, 7)) << int(c);
}

TEST(Token, strlen_is_null_safe)
{
	// The standard strlen() is undefined for a null pointer, while this one counts it as an empty
	// string.
	EXPECT_EQ(Ombrel::strlen(nullptr), 0u);
	EXPECT_EQ(Ombrel::strlen(""), 0u);
	EXPECT_EQ(Ombrel::strlen("arg"), 3u);
}
