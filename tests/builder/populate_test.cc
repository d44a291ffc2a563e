/* Counting, vector layout and conversion of a whole configuration */

#include <gtest/gtest.h>

#include <support/printable.h>

#include <builder/built_vectors.h>

using Strings = std::vector<std::string>;

namespace {

struct Build_case
{
	std::string text;
	Strings     args;
	Strings     envs = { };
	Strings     log = { };
};

PRINT_CASE_BY_TEXT(Build_case)

Build_case const build_cases[] = {
	{ "<config><arg value=\"-v\"/><arg value=\"x\"/></config>", { "-v", "x" }, { } },
	{ "<config><env key=\"A\" value=\"1\"/></config>", { }, { "A=1" } },
	{ "<config>\n  <arg value=\"-v\"/>\n  <!-- c -->\n  <env key=\"LANG\" value=\"C\"/>\n</config>",
	  { "-v" }, { "LANG=C" } },
	{ "<config><env/><arg/><env key=\"K\" value=\"1\"/><arg value=\"a\"/><env value=\"2\" key=\"L\"/></config>",
	  { "a" }, { "K=1", "L=2" },
	  { "<env> node lacks 'key' attribute", "<env> node lacks 'value' attribute" } },
	{ "<config><arg value=\"a\"/><!-- <arg value=\"hidden\"/> --><arg value=\"b\"/></config>",
	  { "a", "b" }, { } },
	{ "<config><arg value=\"a\"/><x></y><arg value=\"b\"/></config>", { "a" }, { } },
	{ "<config><arg value=\"a\"/><b x=1/><arg value=\"b\"/></config>", { "a", "b" }, { } },
	{ "<config><env key=\"A\" key=\"B\" value=\"1\"/></config>", { }, { "AB=1" } },
	{ "<config><env key=\"\" value=\"\"/><arg value=\"\"/></config>", { "" }, { "=" } },
	{ "<config><env key=\"A\"/><arg value=\"a\"/><env value=\"1\"/><env key=\"B\" value=\"2\"/></config>",
	  { "a" }, { "B=2" },
	  { "<env> node lacks 'value' attribute", "<env> node lacks 'key' attribute" } },
	{ "<config><env KEY=\"A\" Value=\"1\"/><ENV key=\"B\" value=\"2\"/><Arg value=\"x\"/><arg value=\"y\"/></config>",
	  { "y" }, { },
	  { "<env> node lacks 'key' attribute", "<env> node lacks 'value' attribute" } },
	{ "<config><arg value=\"a b\"/><arg value=\"&amp;&lt;<>'\n\x80\xff\"/></config>",
	  { "a b", "&amp;&lt;<>'\n\x80\xff" }, { } },
	{ "<config><arg value=\"1\" value=\"2\"/><arg value=\"3\"/></config>", { "2", "3" }, { } },
	{ "<config><env key=\"A\" value=\"1\">content <arg value=\"x\"/></env></config>", { }, { "A=1" } },
	{ "<config><sub><arg value=\"nested\"/></sub><env key=\"A\" value=\"1\"/></config>", { }, { "A=1" } },
	{ "<config><arg value=\"a\" other=\"o\"/><env key=\"K\" value=\"V\" x=\"y\"/></config>", { "a" }, { "K=V" } },

	/* what turned out to be no tag on the way to a sub-node gives it nothing */
	{ "<config><arg value=\"no\" <env key=\"K\" value=\"V\"/></config>", { }, { "K=V" } },
	{ "<config><env key=\"no\" value=\"no\"< <arg value=\"a\"/></config>", { "a" }, { } },
	{ "<config><arg value=\"no\" x <!-- <arg value=\"c\"/> --><env value=\"1\"/><arg value=\"a\"/></config>",
	  { "a" }, { }, { "<env> node lacks 'key' attribute" } },
	{ "<config><arg value=\"a\"/></arg value=\"no\"><arg/><arg value=\"b\"/></config>", { "a", "b" }, { } },
	{ "<config><env key=\"K\" value=\"V\"><arg value=\"inner\"/></env><arg value=\"b\"/></config>",
	  { "b" }, { "K=V" } },
};

class Build : public testing::TestWithParam<Build_case> { };

} // namespace

TEST_P(Build, vectors_in_one_block_in_document_order)
{
	Build_case const &c = GetParam();
	Built_vectors const b(c.text.c_str());

	EXPECT_EQ(b.argc, (int)c.args.size());
	EXPECT_EQ(b.args, c.args);
	EXPECT_EQ(b.envs, c.envs);
	EXPECT_EQ(b.log, c.log);

	/* the block: arguments, null, environment, null */
	ASSERT_TRUE(b.allocated());
	EXPECT_EQ(b.sizes[0], (c.args.size() + c.envs.size() + 2) * sizeof(char *));
	EXPECT_EQ(b.envp, b.argv + b.argc + 1);
	EXPECT_EQ(b.argv[b.argc], nullptr);
	EXPECT_EQ(b.envp[c.envs.size()], nullptr);
}

/* the launcher reads a configuration once and hands the node on */
TEST_P(Build, a_node_read_already_gives_the_same_vectors_handed_over_once)
{
	Build_case const &c = GetParam();
	Built_vectors const from_text(c.text.c_str());
	Ombrel::Xml_node const node(c.text.data(), c.text.size());
	Libc::Env env(node);
	EXPECT_TRUE(env.has_config());

	int argc = 0;
	char **argv = nullptr, **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);
	EXPECT_EQ(Ombrel::Host::config_hand_overs(env), 1u);
	Strings args, envs;
	for (int i = 0; i < argc; i++)
		args.push_back(argv[i]);
	for (char **e = envp; *e; e++)
		envs.push_back(*e);
	EXPECT_EQ(args, from_text.args);
	EXPECT_EQ(envs, from_text.envs);

	for (char **a = argv; *a; a++) free(*a);
	for (char **e = envp; *e; e++) free(*e);
	free(argv);
}

INSTANTIATE_TEST_SUITE_P(Table, Build, testing::ValuesIn(build_cases));


TEST(Build_empty, nothing_counted_gives_the_shared_empty_vector_without_malloc)
{
	char const *const configs[] = {
		"<config/>",
		"<config></config>",
		"<config>text only</config>",
		"<config><env key=\"A\"/></config>",
		"<config><Arg value=\"x\"/><args value=\"x\"/><ar value=\"x\"/></config>",
		"<config><x></y><arg value=\"b\"/></config>",
		"<config><arg/><sub><arg value=\"nested\"/></sub></config>",
	};
	for (char const *config : configs) {
		Built_vectors const b(config);
		EXPECT_FALSE(b.allocated()) << config;
		EXPECT_EQ(b.argc, 0) << config;
		ASSERT_NE(b.argv, nullptr) << config;
		EXPECT_EQ(b.envp, b.argv + 1) << config;
		EXPECT_EQ(b.argv[0], nullptr);
		EXPECT_EQ(b.envp[0], nullptr);
		EXPECT_TRUE(b.log.empty()) << config;
	}

	/* one vector for every empty configuration */
	EXPECT_EQ(Built_vectors("<a/>").argv, Built_vectors("<b></b>").argv);
}

TEST(Build_empty, no_configuration_leaves_the_triple_untouched)
{
	Built_vectors const b(nullptr);
	EXPECT_EQ(b.argc, 0);
	EXPECT_EQ(b.argv, nullptr);
	EXPECT_EQ(b.envp, nullptr);
	EXPECT_FALSE(b.allocated());
}

TEST(Build_strings, duplicate_value_keeps_the_last_and_frees_the_first)
{
	Built_vectors const b("<config><arg value=\"first\" value=\"second\"/></config>");
	EXPECT_EQ(b.args, Strings { "second" });
	/* block, "first", "second": the replaced copy is released in the build,
	 * so only the kept strings are left for the component (checked by LSan) */
	EXPECT_EQ(b.sizes, (std::vector<unsigned long> { 3 * sizeof(char *), 6, 7 }));
}

TEST(Build_strings, env_string_blocks_have_exactly_their_size)
{
	Built_vectors const b("<config><env key=\"A\" value=\"1\"/><env key=\"A\" key=\"B\" value=\"1\"/>"
	                      "<env key=\"\" value=\"\"/><arg value=\"\"/></config>");
	EXPECT_EQ(b.sizes, (std::vector<unsigned long> { 6 * sizeof(char *), 4, 5, 2, 1 }));
}

TEST(Build_strings, nul_before_closing_quote_ends_the_copy_not_the_layout)
{
	static char const config[] = "<config><env key=\"k\0\" value=\"v\"/><arg value=\"a\0\"/></config>";
	Built_vectors const b(config, sizeof(config) - 1);

	/* sizes count the full texts: "k", NUL and "v" in 5 bytes, "a", NUL in 3 */
	EXPECT_EQ(b.sizes, (std::vector<unsigned long> { 4 * sizeof(char *), 5, 3 }));
	ASSERT_EQ(b.envs.size(), 1u);
	EXPECT_EQ(std::string(b.envp[0], 5), std::string("k\0=v\0", 5));
	EXPECT_EQ(b.envs[0], "k");
	EXPECT_EQ(b.args, Strings { "a" });
}

TEST(Build_strings, allocations_follow_document_order_in_a_mixed_configuration)
{
	Built_vectors const b(
		"<config>\n"
		"\t<arg value=\"report\"/>\n"
		"\t<!-- a comment between the nodes -->\n"
		"\t<env key=\"LANG\" value=\"C\"/>\n"
		"\t<env key=\"INCOMPLETE\"/>\n"
		"\t<arg value=\"first\" value=\"second\"/>\n"
		"\t<env value=\"1\" key=\"A\" key=\"BC\"/>\n"
		"\t<sub><arg value=\"nested\"/></sub>\n"
		"\t<env key=\"K\" value=\"1\" value=\"23\"/>\n"
		"\t<arg value=\"\"/>\n"
		"</config>\n");

	EXPECT_EQ(b.args, (Strings { "report", "second", "" }));
	EXPECT_EQ(b.envs, (Strings { "LANG=C", "ABC=1", "K=123" }));
	EXPECT_EQ(b.log, Strings { "<env> node lacks 'value' attribute" });
	/* the block, then each string where its node stands, a replaced
	 * "value" copy before the one that replaces it */
	EXPECT_EQ(b.sizes, (std::vector<unsigned long> { 8 * sizeof(char *), 7, 7, 6, 7, 6, 6, 1 }));
}


namespace {

/* one sub-node of a generated configuration and what it contributes */
struct Contribution
{
	std::string text;
	Strings args = { }, envs = { }, log = { };
	std::vector<unsigned long> sizes = { };
};

/* sub-node number 'i' of one of the nine kinds the builder tells apart
 * (2, 3 and 8 have several "value" or "key" attributes) */
Contribution sub_node(unsigned i, unsigned kind)
{
	std::string const n = std::to_string(i);
	switch (kind) {
	case 0:  return { "<arg value=\"a" + n + "\"/>", { "a" + n }, { }, { }, { n.size() + 2 } };
	case 1:  return { "<!-- c --><env key=\"K" + n + "\" value=\"v\"/>", { }, { "K" + n + "=v" }, { }, { n.size() + 4 } };
	case 2:  return { "<arg value=\"x\" value=\"y" + n + "\"/>", { "y" + n }, { }, { }, { 2, n.size() + 2 } };
	case 3:  return { "<env value=\"2\" key=\"A\" key=\"B" + n + "\"/>", { }, { "AB" + n + "=2" }, { }, { n.size() + 5 } };
	case 4:  return { "<env key=\"L" + n + "\"/>", { }, { }, { "<env> node lacks 'value' attribute" } };
	case 5:  return { "<other key=\"A\" value=\"1\"><arg value=\"nested\"/></other>" };
	case 6:  return { "<arg/>" };
	case 7:  return { "<env/>", { }, { }, { "<env> node lacks 'key' attribute",
	                                       "<env> node lacks 'value' attribute" } };
	default: return { "<env key=\"M\" value=\"1\" value=\"" + n + "\"/>", { }, { "M=1" + n }, { }, { n.size() + 4 } };
	}
}

/* what a configuration of 'kinds', in order, must give */
struct Generated
{
	std::string  text = "<config>\n";
	Contribution expected;

	Generated(std::vector<unsigned> const &kinds, bool malformed_after)
	{
		for (unsigned i = 0; i < kinds.size(); i++) {
			Contribution const c = sub_node(i, kinds[i]);
			text += "  " + c.text + "\n";
			expected.args.insert(expected.args.end(), c.args.begin(), c.args.end());
			expected.envs.insert(expected.envs.end(), c.envs.begin(), c.envs.end());
			expected.log.insert(expected.log.end(), c.log.begin(), c.log.end());
			expected.sizes.insert(expected.sizes.end(), c.sizes.begin(), c.sizes.end());
		}
		if (malformed_after)
			text += "  <x></y>\n  <arg value=\"after\"/>\n  <env key=\"A\" value=\"1\"/>\n";
		text += "</config>\n";

		/* nothing counted: no block, no conversion and so no log */
		if (expected.args.empty() && expected.envs.empty())
			expected = Contribution { };
		else
			expected.sizes.insert(expected.sizes.begin(),
				(expected.args.size() + expected.envs.size() + 2) * sizeof(char *));
	}
};

} // namespace

/*
 * Every length up to 80 sub-nodes, each one again with a malformed
 * sub-node after it that ends both walks: the vectors, the log and the
 * allocations are exactly those the sub-nodes contribute, in document
 * order.
 */
TEST(Build_strings, every_length_gives_the_contributions_of_its_sub_nodes)
{
	for (unsigned count = 0; count <= 80; count++)
		for (bool malformed_after : { false, true }) {
			std::vector<unsigned> kinds;
			for (unsigned i = 0; i < count; i++)
				kinds.push_back(i % 9);
			Generated const g(kinds, malformed_after);

			Built_vectors const b(g.text.c_str());
			EXPECT_EQ(b.args,  g.expected.args)  << printable(g.text);
			EXPECT_EQ(b.envs,  g.expected.envs)  << printable(g.text);
			EXPECT_EQ(b.log,   g.expected.log)   << printable(g.text);
			EXPECT_EQ(b.sizes, g.expected.sizes) << printable(g.text);
		}
}

/*
 * Configurations of tens of thousands of sub-nodes: nodes of several
 * "value" or "key" attributes spread all through them, or close together
 * near the front, among sub-nodes of one attribute each; and every kind
 * mixed.
 */
TEST(Build_strings, large_configurations_give_the_contributions_of_their_sub_nodes)
{
	unsigned const count = 31720;

	std::vector<unsigned> const single_kinds = { 0, 1, 4, 7 }, several = { 2, 3, 8 };
	std::vector<unsigned> spread_places;
	for (unsigned i = 3; i < count; i += 97)
		spread_places.push_back(i);
	std::vector<unsigned> close_places;
	for (unsigned i = 0; i < 10; i++)
		close_places.push_back(10 + 2 * i);

	struct Layout { char const *name; std::vector<unsigned> several_at; bool all_kinds; } const layouts[] = {
		{ "one attribute each",         { },           false },
		{ "several spread all through", spread_places, false },
		{ "several close together",     close_places,  false },
		{ "every kind in turn",         { },           true },
	};
	for (Layout const &l : layouts)
		for (bool malformed_after : { false, true }) {
			std::vector<unsigned> kinds;
			for (unsigned i = 0; i < count; i++)
				kinds.push_back(l.all_kinds ? i % 9 : single_kinds[i % single_kinds.size()]);
			for (unsigned j = 0; j < l.several_at.size(); j++)
				kinds[l.several_at[j]] = several[j % several.size()];
			Generated const g(kinds, malformed_after);

			Built_vectors const b(g.text.c_str());
			std::string const where = std::string(l.name) + (malformed_after ? ", malformed after" : "");
			EXPECT_EQ(b.args,  g.expected.args)  << where;
			EXPECT_EQ(b.envs,  g.expected.envs)  << where;
			EXPECT_EQ(b.log,   g.expected.log)   << where;
			EXPECT_EQ(b.sizes, g.expected.sizes) << where;
		}
}


/*
 * Long texts and wide gaps: comments and subtrees between ten thousand
 * sub-nodes of long values
 */
TEST(Build_strings, long_texts_and_wide_gaps)
{
	std::string const gap = "<!-- " + std::string(300, 'c') + " --><sub><arg value=\"no\"/></sub>\n";
	std::string text = "<config>\n";
	Strings args, envs;
	for (unsigned i = 0; i < 10240; i++) {
		std::string const v = std::to_string(i) + std::string(150 + i % 200, 'v');
		text += gap;
		if (i % 2) {
			text += "  <env value=\"" + v + "\" key=\"K" + std::to_string(i) + "\"/>\n";
			envs.push_back("K" + std::to_string(i) + "=" + v);
		} else {
			text += "  <arg value=\"" + v + "\"/>\n";
			args.push_back(v);
		}
	}
	text += "</config>\n";

	Built_vectors const b(text.c_str());
	EXPECT_EQ(b.args, args);
	EXPECT_EQ(b.envs, envs);
	EXPECT_TRUE(b.log.empty());
}
