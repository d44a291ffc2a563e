/* Attributes: name, "=" and double-quoted value */

#include <string>

#include <gtest/gtest.h>
#include <xml/xml_attribute.h>

#include <support/guarded_text.h>
#include <support/printable.h>
#include <support/probe_check.h>

using Ombrel::Output;
using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Token = Xml_attribute::Token;

namespace {

// One row of the table. A malformed row gives only the text and 'valid', and the defaults of the
// other fields are not looked at.
struct Attribute_case
{
	std::string text;
	bool        valid;
	char const *name = nullptr;        /* expected name and value text, if valid */
	char const *value_text = nullptr;
	long        next_offset = -1; /* where next_token() begins */
};

// Offsets count from the start of the text, leading whitespace included: in the third row the
// closing quote is byte 11, so the next token begins at 12. It begins right after the quote even
// where a space follows, as in the second row. Space, tab and newline may surround the parts, a
// carriage return may not.
Attribute_case const attribute_cases[] = {
	{ "a=\"1\"",            true,  "a",     "1",   5 },
	{ " a=\"1\" b",         true,  "a",     "1",   6 },
	{ "\t\n a \t=\n \"v\"/>", true, "a",    "v",  12 },
	{ "a=\"\"",             true,  "a",     "",    4 },
	{ "x:y-z.w_1=\"v\"",    true,  "x:y-z.w_1", "v", 13 },
	{ "a=\"1\"b=\"2\"",     true,  "a",     "1",   5 },
	{ "a=\"x>y</z>\"",      true,  "a",     "x>y</z>", 11 },
	{ "a=\"'\n=/\"",        true,  "a",     "'\n=/", 8 },
	{ "a='1'",              false },
	{ "a=1",                false },
	{ "a=b",                false },
	{ "a\"1\"",             false },
	{ "a",                  false },
	{ "a=",                 false },
	{ "1a=\"1\"",           false },
	{ "-a=\"1\"",           false },
	{ ".a=\"1\"",           false },
	{ "a=\"1",              false },
	{ "\ra=\"1\"",          false },
	{ "a\r=\"1\"",          false },
	{ "a=\r\"1\"",          false },
	{ "",                   false },
	{ "=\"1\"",             false },
	{ "  ",                 false },
};

PRINT_CASE_BY_TEXT(Attribute_case)

class Attribute : public testing::TestWithParam<Attribute_case> { };

} // namespace

TEST_P(Attribute, parse)
{
	Attribute_case const &c = GetParam();
	Guarded_text const g(c.text);
	Token const t(g.start(), g.len());

	// This must stop the test on a mismatch, since constructing an attribute from malformed text
	// throws.
	ASSERT_EQ(Xml_attribute::valid_at(t), c.valid);

	if (!c.valid) {
		// The variable needs its name: "Xml_attribute(t);" would declare a new variable t instead
		// of parsing the token.
		EXPECT_THROW(Xml_attribute a(t), Xml_attribute::Invalid_syntax);
		return;
	}

	Xml_attribute const a(t);
	EXPECT_EQ(std::string(a.name().start(), a.name().len()), c.name);
	EXPECT_EQ(a.value().start()[0], '"');
	// value() includes both quotes, so an empty value is 2 bytes long, while value_text() is the
	// part between them.
	EXPECT_EQ(a.value().len(), ::strlen(c.value_text) + 2);

	auto const text = a.value_text();
	EXPECT_EQ(text.start, a.value().start() + 1);
	EXPECT_EQ(std::string(text.start, text.len), c.value_text);
	EXPECT_EQ(g.offset(a.next_token().start()), c.next_offset);
}

TEST_P(Attribute, probe_agrees_with_constructor)
{
	expect_probes_agree(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Attribute, testing::ValuesIn(attribute_cases));

TEST(Attribute_limits, closing_quote_beyond_the_text_is_malformed)
{
	// The closing quote is byte 5. It is there in memory for both calls, but a token of 5 bytes
	// ends just before it, so the probe has to go by the length.
	Guarded_text const g("a=\"12\"");
	EXPECT_TRUE (Xml_attribute::valid_at(Token(g.start(), 6)));
	EXPECT_FALSE(Xml_attribute::valid_at(Token(g.start(), 5)));
}
