/* Element structure: start tag, matching end tag, direct sub-nodes */

#include <string>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/capture_output.h>
#include <support/guarded_text.h>
#include <support/printable.h>
#include <support/probe_check.h>
#include <support/reader_internals.h>

using Ombrel::Output;
using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Tag = Xml_node::Tag;

namespace {

// One row of the table: a text, how much of it the reader may see, and what it should find. The
// last two fields count only for a valid element.
struct Element_case
{
	std::string text;
	long        max_len;        /* -1: the whole text */
	bool        valid;
	int         sub_node_count = 0; /* of a valid element */
	char const *printed = nullptr;        /* print_text of a valid element */
};

// Only the outer element's tags must match by name: "<a><b></c></a>" is valid with one sub-node. A
// malformed tag such as <b x=1/> is passed over and not counted, and neither are comments, but
// CDATA sections and processing instructions are. A quoted string hides the tags inside it, and a
// quote left open ends the search, so "<a>" followed by a lone quote is invalid. Texts with a zero
// byte give their length, as the literal would otherwise end there; such a byte ends the search
// too.
Element_case const element_cases[] = {
	{ "<a/>",                                -1, true,  0, "<a/>" },
	{ "<a></a>",                             -1, true,  0, "<a></a>" },
	{ "<a><b/><c></c><!-- <d/> --></a>",     -1, true,  2, "<a><b/><c></c><!-- <d/> --></a>" },
	{ "<a><b><c/></b></a>",                  -1, true,  1, "<a><b><c/></b></a>" },
	{ "  \n<!-- c --><?xml version=\"1.0\"?> text <a/> tail", -1, true, 0,
	  "  \n<!-- c --><?xml version=\"1.0\"?> text <a/>" },
	{ "<!DOCTYPE a><a x=\"1\">t</a>",        -1, true,  0, "<!DOCTYPE a><a x=\"1\">t</a>" },
	{ "",                                    -1, false },
	{ "<a/>",                                 0, false },
	{ " \t\n ",                              -1, false },
	{ "<!-- only -->",                       -1, false },
	{ "</a>",                                -1, false },
	{ "<a>",                                 -1, false },
	{ "<a></b>",                             -1, false },
	{ "<a></A>",                             -1, false },
	{ "<a></ab>",                            -1, false },
	{ "<ab></a>",                            -1, false },
	{ "<a><b></c></a>",                      -1, true,  1, "<a><b></c></a>" },
	{ std::string("<a>\0</a>", 8),           -1, false },
	{ "<a></a>",                              6, false },
	{ "<a>\"</a>\"</a>",                     -1, true,  0, "<a>\"</a>\"</a>" },
	{ "<a>\"<b/>\"<c/></a>",                 -1, true,  1, "<a>\"<b/>\"<c/></a>" },
	{ "<a>\"</a>",                           -1, false },
	{ "<a>x\ry</a>",                         -1, true,  0, "<a>x\ry</a>" },
	{ "<a><b\r/><c/></a>",                   -1, true,  1, "<a><b\r/><c/></a>" },
	{ "<a><b x=1/><c/></a>",                 -1, true,  1, "<a><b x=1/><c/></a>" },
	{ "<a><![CDATA[<b/>]]></a>",             -1, true,  1, "<a><![CDATA[<b/>]]></a>" },
	{ "<a><?pi <b/> ?></a>",                 -1, true,  1, "<a><?pi <b/> ?></a>" },
	{ "<a><b></a>",                          -1, false },
	{ "<a><b/></a><c/>",                     -1, true,  1, "<a><b/></a>" },
	{ "<a><!-- </a> --></a>",                -1, true,  0, "<a><!-- </a> --></a>" },
	{ "<a><!-- </a>",                        -1, true,  0, "<a><!-- </a>" },
	{ "<a x=\"</a>\"></a>",                  -1, true,  0, "<a x=\"</a>\"></a>" },
	{ "<a><a></a></a>",                      -1, true,  1, "<a><a></a></a>" },

	/* below the direct sub-nodes, where the search passes over every
	 * tag that is no start or end tag as over text */
	{ "<a><b><c x=\">\"/></b></a>",            -1, true,  1, "<a><b><c x=\">\"/></b></a>" },
	{ "<a><b><c x=\"/\"></c></b></a>",         -1, true,  1, "<a><b><c x=\"/\"></c></b></a>" },
	{ "<a><b><c x=\"/\"></b></a>",             -1, false },
	{ "<a><b><c/ ></b></a>",                 -1, true,  1, "<a><b><c/ ></b></a>" },
	{ "<a><b><c x=1/></b></a>",              -1, true,  1, "<a><b><c x=1/></b></a>" },
	{ "<a><b><c/d/></b></a>",                -1, true,  1, "<a><b><c/d/></b></a>" },
	{ "<a><b><c x=\"1\" <d></d>/></b></a>",    -1, true,  1, "<a><b><c x=\"1\" <d></d>/></b></a>" },
	{ "<a><b><c x=\"1\" <d>/></b></a>",        -1, false },
	{ "<a><b><c x=\"</b>\"/></b></a>",         -1, true,  1, "<a><b><c x=\"</b>\"/></b></a>" },
	{ "<a><b><c x=\"1/></b></a>\"/></b></a>",  -1, true,  1, "<a><b><c x=\"1/></b></a>\"/></b></a>" },
	{ "<a><b><c x=\"></b></a>",               -1, false },
	{ std::string("<a><b><c \0/></b></a>", 20), -1, false },
	{ "<a><b><c x=\"1\"/",                   -1, false },
	{ "<a><b><c><!-- </c> --></c></b></a>",  -1, true,  1, "<a><b><c><!-- </c> --></c></b></a>" },
	{ "<a><b><c x=\">\" y=\"<d>\"/></b></a>",  -1, true,  1, "<a><b><c x=\">\" y=\"<d>\"/></b></a>" },
	{ "<a><b><c x=\">\" y=\"<d>\"></b></a>",   -1, false },
	{ "<a><b><c x=\"1\" y=\"2\"></c></b></a>",  -1, true,  1, "<a><b><c x=\"1\" y=\"2\"></c></b></a>" },
	{ "<a><b><c x=\"a value that runs past sixteen bytes\"/></b></a>", -1, true, 1,
	  "<a><b><c x=\"a value that runs past sixteen bytes\"/></b></a>" },
	{ "<a><b><c x=\"1\"<d></d>/></b></a>",     -1, true,  1, "<a><b><c x=\"1\"<d></d>/></b></a>" },
	{ "<a><b><c x=\"1\"                 y=\">\"/></b></a>", -1, true, 1,
	  "<a><b><c x=\"1\"                 y=\">\"/></b></a>" },
	{ std::string("<a><b><c x=\"\0 \" y=\">\"/></b></a>", 31), -1, false },
};

PRINT_CASE_BY_TEXT(Element_case)

class Element : public testing::TestWithParam<Element_case> { };

} // namespace

TEST_P(Element, structure)
{
	Element_case const &c = GetParam();
	Guarded_text const g(c.text);
	// A limit of 6 cuts the final ">" off the 7 bytes of "<a></a>", which leaves the element
	// without an end tag.
	unsigned long const len = c.max_len < 0 ? g.len() : (unsigned long)c.max_len;

	Xml_node::Tags const tags(g.start(), len);
	// Stops on a mismatch, because the constructor of Xml_node further down throws for an invalid
	// element.
	ASSERT_EQ(tags.valid(), c.valid);

	if (!c.valid) {
		EXPECT_THROW(Xml_node(g.start(), len), Xml_attribute::Invalid_syntax);
		return;
	}

	EXPECT_EQ(tags.sub_node_count, c.sub_node_count);
	// An empty element has no end tag of its own: its one tag serves as both, so code that takes
	// the end tag's position finds the start tag there.
	if (tags.start_tag.kind() == Tag::EMPTY) {
		EXPECT_EQ(tags.end_tag.token().start(), tags.start_tag.token().start());
		EXPECT_EQ(tags.end_tag.kind(), Tag::EMPTY);
	}

	Xml_node const node(g.start(), len);
	Capture_output out;
	node.print_text(out);
	// The element comes out as one piece that points into the original text, not as a copy put
	// together from parts. It begins at the start of the text, with whatever precedes the tag, and
	// stops after the end tag, so " tail" in the table is not printed.
	ASSERT_EQ(out.runs.size(), 1u);
	EXPECT_EQ(out.starts[0], g.start());
	EXPECT_EQ(out.runs[0], c.printed);
}

TEST_P(Element, probe_agrees_with_constructor)
{
	// The whole text is passed on without 'max_len', so the two rows with a limit are tried here
	// at their full length.
	expect_probes_agree(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Element, testing::ValuesIn(element_cases));


TEST(Element_parts, invalid_end_tag_is_the_default_tag)
{
	Guarded_text const g("<a></b>");
	Xml_node::Tags const tags(g.start(), g.len());
	EXPECT_EQ(tags.start_tag.kind(), Tag::START);
	// The start tag is good but the names differ, so the search leaves a default tag behind. Its
	// token pairs a null start with the largest possible length: look at kind() before using
	// either.
	EXPECT_EQ(tags.end_tag.kind(), Tag::INVALID);
	EXPECT_EQ(tags.end_tag.token().start(), nullptr);
	EXPECT_EQ(tags.end_tag.token().max_len(), ~0ul);
	EXPECT_EQ(tags.end_tag.name().start(), nullptr);
}

TEST(Element_parts, first_tag_that_is_an_end_tag)
{
	Guarded_text const g("  </a>");
	Xml_node::Tags const tags(g.start(), g.len());
	// The search for the first tag takes one of any kind and does not go on to look for a start
	// tag. Here it stops at offset 2, after the two spaces, and the element is invalid because
	// that tag is an end tag.
	EXPECT_EQ(tags.start_tag.kind(), Tag::END);
	EXPECT_EQ(g.offset(tags.start_tag.token().start()), 2);
	EXPECT_FALSE(tags.valid());
}

TEST(Element_parts, skip_to_tag_stops_at_tags_and_empty_tokens)
{
	using Token = Xml_node::Token;
	// In the first text the search passes the malformed <b x=1/> at 9 and the whole comment at 18,
	// with the <c/> inside it, and stops at </d> at 32. In the third it stops at the open quote at
	// 5, which makes no token, and never reaches <a/>. Without any tag it ends at the end of the
	// text, at 4.
	struct { char const *text; long stop; } const cases[] = {
		{ " x 1 \"q\" <b x=1/> <!-- <c/> --> </d>", 32 },
		{ "text <a/>",                               5 },
		{ "text \" unterminated <a/>",               5 },
		{ "text",                                    4 },
	};
	for (auto const &c : cases) {
		Guarded_text const g(c.text);
		EXPECT_EQ(g.offset(Xml_node::find_tag(Token(g.start(), g.len())).start()), c.stop)
			<< c.text;
	}
}

TEST(Element_parts, search_counts_into_the_given_counter)
{
	using Token = Xml_node::Token;
	Guarded_text const g("<a><b/><c/></a>");
	// The token spans the whole text, not just "<a>", since the search has only this tag from
	// which to reach what follows.
	Tag const start(Token(g.start(), g.len()));
	// Starting from 5 shows that the search adds to the caller's counter and does not reset it:
	// <b/> and <c/> make it 7.
	int counter = 5;
	using Internals = Ombrel::Xml_reader_internals;
	Tag const end = Internals::search_end_tag(start, counter);
	EXPECT_EQ(end.kind(), Tag::END);
	EXPECT_EQ(counter, 7);

	Guarded_text const e("<a/>");
	Tag const empty(Token(e.start(), e.len()));
	counter = 3;
	// For an empty element the search hands back the tag it was given and leaves the counter
	// alone.
	EXPECT_EQ(Internals::search_end_tag(empty, counter).token().start(), e.start());
	EXPECT_EQ(counter, 3);
}
