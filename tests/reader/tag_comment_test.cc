/* Tag and comment recognition */

#include <string>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/guarded_text.h>
#include <support/printable.h>
#include <support/probe_check.h>

using Ombrel::Output;
using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Token = Xml_node::Token;
using Tag   = Xml_node::Tag;

namespace {

// Rows for INVALID can leave out the last two fields, as the test returns before it reads them.
// Every other row must give a name, since comparing a string with a null pointer is undefined.
struct Tag_case
{
	std::string text;
	Tag::Kind   kind;
	char const *name = nullptr;        /* expected name of a recognised tag */
	// Counted from the start of the text, just past the tag's '>'. In "<a x=\">\">z" the '>' at 6
	// is quoted and the one at 8 closes the tag, so scanning goes on at 9.
	long        next_offset = -1; /* where next_token() begins, for a recognised tag */
};

// Whitespace is allowed before the closer but not inside it: "<a />" is a tag, "<a/ >" is not. An
// end tag takes trailing blanks but no attributes. A carriage return is not whitespace, so it
// spoils a tag unless it stands inside a quoted value.
Tag_case const tag_cases[] = {
	{ "<a>",                        Tag::START,   "a",     3 },
	{ "<a \t\n>",                   Tag::START,   "a",     6 },
	{ "</a>",                       Tag::END,     "a",     4 },
	{ "</a  >",                     Tag::END,     "a",     6 },
	{ "<a/>",                       Tag::EMPTY,   "a",     4 },
	{ "<a />",                      Tag::EMPTY,   "a",     5 },
	{ "<a/ >",                      Tag::INVALID },
	{ "< a>",                       Tag::INVALID },
	{ "</ a>",                      Tag::INVALID },
	{ "</a x=\"1\">",               Tag::INVALID },
	{ "</a/>",                      Tag::INVALID },
	{ "<a x>",                      Tag::INVALID },
	{ "<a x=1>",                    Tag::INVALID },
	{ "<a x='1'>",                  Tag::INVALID },
	{ "<a x=\"1\"y=\"2\">",         Tag::START,   "a",    14 },
	{ "<a x=\"1\" y=\"2\"/>",       Tag::EMPTY,   "a",    16 },
	{ "<a x=\">\">z",               Tag::START,   "a",     9 },
	{ "<1a>",                       Tag::INVALID },
	{ "<-a>",                       Tag::INVALID },
	{ "<a-b.c:d_e>",                Tag::START,   "a-b.c:d_e", 11 },
	{ "<a\r>",                      Tag::INVALID },
	{ "<a\rx=\"1\">",               Tag::INVALID },
	{ "<a x=\"\r\">",               Tag::START,   "a",     9 },
	{ "<a",                         Tag::INVALID },
	{ "<a ",                        Tag::INVALID },
	{ "<a/",                        Tag::INVALID },
	{ "<>",                         Tag::INVALID },
	{ "</>",                        Tag::INVALID },
	{ "<a/>text",                   Tag::EMPTY,   "a",     4 },
	{ "a",                          Tag::INVALID },
	{ "",                           Tag::INVALID },
	{ "<!-- x -->",                 Tag::INVALID },
};

PRINT_CASE_BY_TEXT(Tag_case)

class Tag_recognition : public testing::TestWithParam<Tag_case> { };

} // namespace

TEST_P(Tag_recognition, kind_name_and_continuation)
{
	Tag_case const &c = GetParam();
	Guarded_text const g(c.text);
	Token const t(g.start(), g.len());
	Tag const tag(t);

	EXPECT_EQ(tag.kind(), c.kind);
	// The tag keeps the token it was built from even when it is not recognised, so this holds for
	// every row.
	EXPECT_EQ(tag.token().start(), t.start());

	if (c.kind == Tag::INVALID)
		return;

	// The name is a stretch of the text without a terminating NUL, so its length has to be passed
	// along.
	EXPECT_EQ(std::string(tag.name().start(), tag.name().len()), c.name);
	EXPECT_EQ(g.offset(tag.next_token().start()), c.next_offset);
}

TEST_P(Tag_recognition, probe_agrees_with_constructor)
{
	expect_probes_agree(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Tag_recognition, testing::ValuesIn(tag_cases));


TEST(Tag, invalid_tag_keeps_the_name_candidate)
{
	// What name() holds for an invalid tag depends on how far recognition got. For "<1a>" it has a
	// null start, while for "</1>" it points at the '1' behind "</", offset 2. Code that uses the
	// name must therefore check kind() first.
	Guarded_text const g("<1a>");
	Tag const digits(Token(g.start(), g.len()));
	EXPECT_EQ(digits.kind(), Tag::INVALID);
	EXPECT_EQ(digits.name().start(), nullptr);

	Guarded_text const h("</1>");
	Tag const end(Token(h.start(), h.len()));
	EXPECT_EQ(end.kind(), Tag::INVALID);
	EXPECT_EQ(h.offset(end.name().start()), 2);
}


namespace {

struct Comment_case
{
	std::string text;
	// A bound shorter than the text cuts the closer: "<!-- x -->" has 10 characters, so 9 drops
	// the '>' and 8 the second dash as well.
	long        max_len;     /* -1: the whole text */
	bool        valid;
	// This is the second dash of the closer, not the character behind it. In "<!-- x -->" the
	// closer covers 7 to 9, which gives 8.
	long        next_offset = -1; /* where scanning resumes, if valid */
};

// The first closer wins, even between quotes, and the opener's dashes cannot serve as its own:
// "<!-->" and "<!--->" are no comments. What directly follows the opener must be a token, so a NUL
// or an unclosed quote there makes the comment invalid, while a NUL further on is passed over.
// Rows with a NUL give their length, as a literal would otherwise end at it.
Comment_case const comment_cases[] = {
	{ "<!-- x -->",                       -1, true,   8 },
	{ "<!---->",                          -1, true,   5 },
	{ "<!-- x -->",                        9, false },
	{ "<!-- x -->",                        8, false },
	{ "<!-->",                            -1, false },
	{ "<!--->",                           -1, false },
	{ "<!-- x",                           -1, false },
	{ "<!--",                             -1, false },
	{ "<!--a-->",                         -1, true,   6 },
	{ "<!-- -- -->",                      -1, true,   9 },
	{ "<!-- a --> b -->",                 -1, true,   8 },
	{ std::string("<!--a\0-->", 9),       -1, true,   7 },
	{ std::string("<!--\0-->", 8),        -1, false },
	{ "<!--\" -->",                       -1, false },
	{ "<!--\" --> \"",                    -1, true,   7 },
	{ "<!-",                              -1, false },
	{ "<!x-- -->",                        -1, false },
	{ "<a>",                              -1, false },
	{ std::string("<!\0- -->", 8),        -1, false },
	{ "",                                 -1, false },
};

PRINT_CASE_BY_TEXT(Comment_case)

class Comment_recognition : public testing::TestWithParam<Comment_case> { };

} // namespace

TEST_P(Comment_recognition, validity_and_resumption)
{
	Comment_case const &c = GetParam();
	Guarded_text const g(c.text);
	unsigned long const len = c.max_len < 0 ? g.len() : (unsigned long)c.max_len;
	Xml_node::Comment const comment(Token(g.start(), len));

	// This has to be an assertion that stops the test: with a wrong validity the code below would
	// read through a null start or compare with the default offset of -1.
	ASSERT_EQ(comment.valid(), c.valid);
	if (!c.valid) {
		EXPECT_EQ(comment.next_token().start(), nullptr);
		return;
	}

	// Scanning resumes inside the closer with a single '-', and the bound shrinks by the distance
	// covered. For "<!-- x -->" that leaves 10 - 8 = 2 characters, "->". Code that continues from
	// here meets these two before the text behind the comment.
	Token const next = comment.next_token();
	EXPECT_EQ(g.offset(next.start()), c.next_offset);
	EXPECT_EQ(next.start()[0], '-');
	EXPECT_EQ(next.len(), 1u);
	EXPECT_EQ(next.max_len(), len - (unsigned long)c.next_offset);
}

TEST_P(Comment_recognition, probe_agrees_with_constructor)
{
	expect_probes_agree(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Comment_recognition, testing::ValuesIn(comment_cases));
