/* Counting, vector layout and conversion of a whole configuration */

#include <gtest/gtest.h>

#include "../support/printable.h"
#include "built_vectors.h"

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
