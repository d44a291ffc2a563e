/*
 * What the walks tell an observer of what they pass over: text runs,
 * strings, unclosed comments and '<' that begin no tag, in document
 * order, between the tags they find; step by step with 'Xml_node::Walk'
 * and between the sub-nodes of 'visit_sub_nodes', the builder's walk
 */

#include <string>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/guarded_text.h>
#include <support/printable.h>

using Ombrel::Xml_node;
using Token = Xml_node::Token;
using Tag   = Xml_node::Tag;

namespace {

/* every hook as a word: "text(...)", "comment@N", "not-a-tag@N", "name(...)" */
struct Told : Ombrel::Xml_scan::No_tag_observer
{
	char const *base;
	std::string log { };

	explicit Told(char const *base) : base(base) { }

	void add(std::string const &s) { log += (log.empty() ? "" : " ") + s; }

	void text(char const *from, char const *to) { add("text(" + std::string(from, to) + ")"); }
	void unclosed_comment(char const *at)       { add("comment@" + std::to_string(at - base)); }
	void not_a_tag(char const *at)              { add("not-a-tag@" + std::to_string(at - base)); }
	void name(char const *n, unsigned long len) { add("name(" + std::string(n, len) + ")"); }
};

char const *kind_word(Tag::Kind k)
{
	return k == Tag::START ? "START" : k == Tag::END ? "END" : k == Tag::EMPTY ? "EMPTY" : "INVALID";
}

struct Walk_case
{
	std::string text;
	std::string told;   /* the hooks and, for each step, "KIND@N" of the tag found */
	long        end;    /* where the walk ends */
};

Walk_case const walk_cases[] = {
	{ "a<x/>b",              "text(a) name(x) EMPTY@1 text(b) INVALID@6", 6 },
	{ "<!-- c -->t<y>",      "text(t) name(y) START@11 INVALID@14", 14 },
	/* the closer's "->" is no text */
	{ "<!---->",             "INVALID@7", 7 },
	{ "<!-- never <z/>",     "comment@0 text(!-- never ) name(z) EMPTY@11 INVALID@15", 15 },
	{ "<!--",                "comment@0 text(!--) INVALID@4", 4 },
	/* a string is a run of its own and hides the tag inside it */
	{ "\"q<a/>\" <b>",       "text(\"q<a/>\") text( ) name(b) START@8 INVALID@11", 11 },
	{ "< a><1/>",            "not-a-tag@0 text( a>) not-a-tag@4 text(1/>) INVALID@8", 8 },
	{ "<a x='1'/></a>",      "name(a) not-a-tag@0 text(a x='1'/>) name(a) END@10 INVALID@14", 14 },
	{ "<!x><?y?>",           "not-a-tag@0 text(!x>) not-a-tag@4 text(?y?>) INVALID@9", 9 },
	/* a NUL and an unclosed string end the walk where they stand */
	{ std::string("x\0<a/>", 6), "text(x) INVALID@1", 1 },
	{ "x \"open <a/>",       "text(x ) INVALID@2", 2 },
	{ "",                    "INVALID@0", 0 },
};

PRINT_CASE_BY_TEXT(Walk_case)

class Walk_telling : public testing::TestWithParam<Walk_case> { };

} // namespace


TEST_P(Walk_telling, in_document_order_step_by_step)
{
	Walk_case const &c = GetParam();
	Guarded_text const g(c.text);
	Told told(g.start());
	Xml_node::Walk walk(Token(g.start(), g.len()));

	for (;;) {
		Tag const tag = walk.next(told);
		told.add(std::string(kind_word(tag.kind())) + "@" + std::to_string(tag.token().start() - g.start()));
		if (tag.kind() == Tag::INVALID)
			break;
		EXPECT_EQ(walk.at(), tag.next_token().start()) << "the walk stands behind the tag";
	}
	EXPECT_EQ(told.log, c.told);
	EXPECT_EQ(walk.at() - g.start(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Texts, Walk_telling, testing::ValuesIn(walk_cases),
                         [] (auto const &info) { return "case_" + std::to_string(info.index); });


/* the step finds what 'find_tag' finds, at every start of a mixed text */
TEST(Walk, first_step_is_find_tag)
{
	std::string const text = "a <!-- <b/> --> \"<c/>\" <!-- <d x='1'/> <e/></e>\n< f/><g/>";
	Guarded_text const g(text);
	for (unsigned long i = 0; i <= g.len(); i++) {
		Token const t(g.start() + i, g.len() - i);
		Xml_node::Walk walk(t);
		Tag const tag = walk.next();
		Token const found = Xml_node::find_tag(t);
		EXPECT_EQ(tag.token().start(), found.start()) << "from " << i;
		EXPECT_EQ(tag.kind(), Tag(found).kind()) << "from " << i;
	}
}


/* the builder's walk tells the stretches between the sub-nodes and the tag it ends at */
TEST(Walk, between_sub_nodes)
{
	struct Case { std::string text, told; };
	Case const cases[] = {
		{ "<r> t <a/><!--c--> u <b></b> </r>",
		  "text( t ) name(a) [a] text( u ) name(b) [b] text( ) name(r)" },
		{ "<r>\"s\"<a/><b><c></b></c>x</r>",
		  "text(\"s\") name(a) [a] name(b)" },
		{ "<r><!-- <a/></r>",
		  "comment@3 text(!-- ) name(a) [a] name(r)" },
	};
	for (Case const &c : cases) {
		Guarded_text const g(c.text);
		Told told(g.start());
		Xml_node(g.start(), g.len()).visit_sub_nodes([&] (Xml_node const &n) {
			Token const name = n.start_tag().name();
			told.add("[" + std::string(name.start(), name.len()) + "]");
		}, told);
		EXPECT_EQ(told.log, c.told) << printable(c.text);
	}
}
