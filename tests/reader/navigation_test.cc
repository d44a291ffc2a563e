/* Navigation among sub-nodes and queries of an element */

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/capture_output.h>
#include <support/guarded_text.h>
#include <support/printable.h>
#include <support/probe_check.h>

using Ombrel::Output;
using Ombrel::Xml_attribute;
using Ombrel::Xml_node;

namespace {

/* a guarded text with its root node */
struct Doc
{
	// Keep the text declared before the root: members are initialised in declaration order, and
	// the root's constructor already reads text.start() and text.len(). A temporary Doc lives
	// until the end of its full expression, so Doc(...).root can be queried inside one statement.
	Guarded_text text;
	Xml_node     root;

	explicit Doc(std::string_view s) : text(s), root(text.start(), text.len()) { }
};

std::string printed(Xml_node const &n)
{
	Capture_output out;
	n.print_text(out);
	return out.text();
}

std::string name_of(Xml_node const &n)
{
	// type_is() compares whole names, so the order of this list does not matter: "a" does not
	// catch "arg". A name that is not listed comes out as "?", so a new element name in the tables
	// has to be added here too.
	for (char const *name : { "arg", "env", "a", "b", "c", "x", "r" })
		if (n.type_is(name))
			return name;
	return "?";
}

std::string visited(Xml_node const &n)
{
	std::string s;
	n.visit_sub_nodes([&] (Xml_node const &sub) {
		// The separator goes in front of every name but the first, so a node without sub-nodes
		// gives an empty string.
		s += (s.empty() ? "" : " ") + name_of(sub); });
	return s;
}

struct Visit_case { std::string text; char const *visited; };

// A malformed attribute costs only its own element: "<b x=1/>" is passed over and the walk yields
// "a c". A mismatched pair such as "<a></b>" ends the walk, so the <c/> behind it is not reached.
// Markup between double quotes is one string token and hides its <b/>. Only direct children count:
// "<a><b/><c/></a><x/>" gives "a x".
Visit_case const visit_cases[] = {
	{ "<r><arg/><env/><arg/></r>",                 "arg env arg" },
	{ "<r/>",                                      "" },
	{ "<r></r>",                                   "" },
	{ "<r>text</r>",                               "" },
	{ "<r><!-- <arg/> --></r>",                    "" },
	{ "<r><a></b><c/></r>",                        "" },
	{ "<r><x/><a></b><c/></r>",                    "x" },
	{ "<r><a/><b x=1/><c/></r>",                   "a c" },
	{ "<r>\n  <a/>\n  <!-- c -->\n  <b></b> t <c/>\n</r>", "a b c" },
	{ "<r><a><b/><c/></a><x/></r>",                "a x" },
	{ "<r><a/>\"<b/>\"<c/></r>",                   "a c" },
	{ "<r><a/></r><x/>",                           "a" },
	{ "<r><a/><c/>",                               "" },
};

PRINT_CASE_BY_TEXT(Visit_case)

class Visit : public testing::TestWithParam<Visit_case> { };

} // namespace

TEST_P(Visit, direct_sub_nodes_in_document_order)
{
	Guarded_text const g(GetParam().text);
	Xml_node::Tags const tags(g.start(), g.len());
	// The constructor throws on a text whose root tags do not match up, so validity is asked
	// first. Such a row, like "<r><a/><c/>" without its end tag, must expect the empty string; a
	// row that expects names fails here if its root is rejected.
	if (!tags.valid()) {
		EXPECT_STREQ(GetParam().visited, "");
		return;
	}
	EXPECT_EQ(visited(Xml_node(g.start(), g.len())), GetParam().visited);
}

TEST_P(Visit, from_each_sub_node_the_rest_of_the_parents_walk)
{
	Guarded_text const g(GetParam().text);
	if (!Xml_node::Tags(g.start(), g.len()).valid())
		return;

	// Both vectors are filled in the same visit, so texts[k] is the printed form of subs[k]. Nodes
	// are compared through these strings.
	std::vector<Xml_node> subs;
	std::vector<std::string> texts;
	Xml_node(g.start(), g.len()).visit_sub_nodes([&] (Xml_node const &n) {
		subs.push_back(n);
		texts.push_back(printed(n)); });

	for (unsigned k = 0; k < subs.size(); k++) {
		std::vector<std::string> onward;
		subs[k].visit_self_and_following_siblings([&] (Xml_node const &n) {
			onward.push_back(printed(n)); });
		// The walk starts with the node itself, hence begin() + k and not k + 1. For "arg env arg"
		// and k = 1 it must yield env and the second arg, and for the last sub-node just that
		// node.
		EXPECT_EQ(onward, std::vector<std::string>(texts.begin() + k, texts.end())) << "from sub-node " << k;
	}
}

TEST_P(Visit, probe_agrees_with_constructor)
{
	expect_probes_agree(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Visit, testing::ValuesIn(visit_cases));


TEST(Navigation, last_and_next_among_typed_siblings)
{
	Doc const d("<r><arg/><env/><arg/></r>");

	std::vector<Xml_node> subs;
	d.root.visit_sub_nodes([&] (Xml_node const &n) { subs.push_back(n); });
	// The indices below need all three nodes, so the test stops here if the count differs.
	ASSERT_EQ(subs.size(), 3u);

	// Without an argument, last() asks whether any sibling follows; with one, whether any sibling
	// of that type follows. The node's own type plays no part: subs[0].last("x") is true as no x
	// follows, and subs[1].last("env") is true although an arg does.
	EXPECT_FALSE(subs[0].last());
	EXPECT_FALSE(subs[0].last("env"));
	EXPECT_FALSE(subs[0].last("arg"));
	EXPECT_TRUE (subs[0].last("x"));

	EXPECT_TRUE (subs[1].last("env"));
	EXPECT_FALSE(subs[1].last("arg"));

	EXPECT_TRUE (subs[2].last());
	EXPECT_THROW(subs[2].next(), Xml_node::Nonexistent_sub_node);

	EXPECT_TRUE(subs[0].next().type_is("env"));
	EXPECT_TRUE(subs[0].next().next().type_is("arg"));
}

TEST(Navigation, next_of_a_node_before_a_malformed_sibling)
{
	// The well-formed <c/> cannot be reached past "<a></b>", so x counts as the last node. last()
	// and next() have to agree on this: where one says true, the other throws.
	Doc const d("<r><x/><a></b><c/></r>");
	d.root.visit_sub_nodes([&] (Xml_node const &n) {
		EXPECT_TRUE(n.last());
		EXPECT_THROW(n.next(), Xml_node::Nonexistent_sub_node);
	});
}

TEST(Navigation, siblings_of_the_root)
{
	// Whitespace, plain text and a stray end tag behind the root are no siblings, while a comment
	// is skipped to find the <x> after it. The NUL row passes its length, 4 + 1 + 4 = 9, because a
	// plain literal would be cut at the NUL; the reader ends the text there and does not see the
	// <x/>.
	struct { std::string text; bool last; } const cases[] = {
		{ "<r/>",                    true },
		{ "<r/>  \n\t",              true },
		{ std::string("<r/>\0<x/>", 9), true },
		{ "<r/> text",               true },
		{ "<r/></q>",                true },
		{ "<r/><x/>",                false },
		{ "<r/><!-- c --> <x></x>",  false },
	};
	for (auto const &c : cases) {
		Doc const d(c.text);
		EXPECT_EQ(d.root.last(), c.last) << c.text;
		if (c.last)
			EXPECT_THROW(d.root.next(), Xml_node::Nonexistent_sub_node) << c.text;
		else
			EXPECT_TRUE(d.root.next().type_is("x")) << c.text;
	}
}

TEST(Navigation, printed_text_of_sub_nodes)
{
	Doc const d("<r>\n  <a x=\"1\"/>\n  <!-- c --><b>t</b>\n</r>");

	std::vector<std::string> texts;
	d.root.visit_sub_nodes([&] (Xml_node const &n) { texts.push_back(printed(n)); });
	ASSERT_EQ(texts.size(), 2u);
	// Whitespace directly in front of a tag is printed with the node, here the newline and
	// indentation before <a>. The second node follows a comment without a gap, so neither the
	// comment nor the blanks before it appear.
	EXPECT_EQ(texts[0], "\n  <a x=\"1\"/>");
	EXPECT_EQ(texts[1], "<b>t</b>");

	std::vector<Xml_node> subs;
	d.root.visit_sub_nodes([&] (Xml_node const &n) { subs.push_back(n); });
	// A node reached by next() must begin at the same place as the one the visit delivers.
	EXPECT_EQ(printed(subs[0].next()), "<b>t</b>");
}

TEST(Navigation, exception_of_the_visitor_passes_through)
{
	Doc const d("<r><a/><b/></r>");
	struct Stop { };
	int calls = 0;
	// The exception type is local to this test, so nothing in the reader can throw it. One call
	// means that <b/> was not visited after the throw.
	EXPECT_THROW(d.root.visit_sub_nodes([&] (Xml_node const &) {
		calls++;
		throw Stop(); }), Stop);
	EXPECT_EQ(calls, 1);
}


TEST(Query, type_is_compares_whole_names)
{
	// The names around "arg" are one letter longer, one letter shorter or differ in case, so a
	// prefix comparison or one that ignores case would fail.
	struct { char const *text; bool is_arg; } const cases[] = {
		{ "<arg/>", true }, { "<arg></arg>", true },
		{ "<args/>", false }, { "<ar/>", false }, { "<ARG/>", false }, { "<Arg/>", false },
	};
	for (auto const &c : cases)
		EXPECT_EQ(Doc(c.text).root.type_is("arg"), c.is_arg) << c.text;

	EXPECT_FALSE(Doc("<arg/>").root.type_is(""));
}

TEST(Query, has_attribute)
{
	// A null name asks for any attribute at all, whereas the empty name matches none. The last row
	// shows that attributes need no whitespace between them.
	struct { char const *text; char const *name; bool has; } const cases[] = {
		{ "<a/>",                      nullptr, false },
		{ "<a></a>",                   nullptr, false },
		{ "<a x=\"1\"/>",              nullptr, true  },
		{ "<arg value=\"v\"/>",        "value", true  },
		{ "<arg value=\"v\"/>",        "valu",  false },
		{ "<arg value=\"v\"/>",        "values",false },
		{ "<arg value=\"v\"/>",        "Value", false },
		{ "<arg value=\"v\"/>",        "",      false },
		{ "<arg a=\"1\" b=\"2\" value=\"v\"></arg>", "value", true },
		{ "<arg a=\"1\"b=\"2\"/>",     "b",     true  },
	};
	// Streaming a null char pointer is undefined, so the message replaces it with a readable word.
	for (auto const &c : cases)
		EXPECT_EQ(Doc(c.text).root.has_attribute(c.name), c.has)
			<< c.text << " " << (c.name ? c.name : "(null)");
}

TEST(Query, find_attribute_visits_every_match_in_order)
{
	Doc const d("<env key=\"A\" value=\"1\" key=\"B\" other=\"\" value=\"\"/>");

	// The characters are copied by start and length. A repeated name is reported each time, and an
	// empty value still counts as a match: "value" gives "1" and then "". A null name finds
	// nothing here, unlike in has_attribute().
	auto values_of = [&] (char const *name) {
		std::vector<std::string> v;
		d.root.find_attribute(name, [&] (Xml_attribute const &a) {
			auto const t = a.value_text();
			v.emplace_back(t.start, t.len); });
		return v;
	};

	EXPECT_EQ(values_of("key"),   (std::vector<std::string> { "A", "B" }));
	EXPECT_EQ(values_of("value"), (std::vector<std::string> { "1", "" }));
	EXPECT_EQ(values_of("other"), (std::vector<std::string> { "" }));
	EXPECT_TRUE(values_of("KEY").empty());
	EXPECT_TRUE(values_of(nullptr).empty());
}

TEST(Query, print_text_of_an_empty_element_ends_with_its_closer)
{
	// The '>' inside the quotes must not end the tag: printing runs to the closer at the tenth
	// character and leaves out " tail".
	EXPECT_EQ(printed(Doc("<a x=\">\"/> tail").root), "<a x=\">\"/>");
}
