/*
 * A normal run's check lists no sub-nodes and keeps only the first
 * warnings: every case gives the same vectors as --check, the same
 * count of warnings and the first of them.
 */

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ombrel-run/check/check_configuration.h>

namespace {

struct Case { std::string text; };

/* a text with NUL bytes, whole */
template <size_t N>
std::string with_nuls(char const (&text)[N]) { return std::string(text, N - 1); }

Case const cases[] = {
	{ "<config/>" },
	{ "<config><other/></config>" },
	{ "<config><arg value=\"a\"/><env key=\"K\" value=\"v\"/></config>" },
	{ "<config><arg value=\"\"/><env key=\"K\" value=\"\"/><arg value=\"b\"/></config>" },
	{ "<config><arg value=\"first\" value=\"last\"/></config>" },
	{ "<config><env key=\"A\" key=\"B\" value=\"1\" value=\"2\"/></config>" },
	{ "<config><env value=\"v\" key=\"K\"/><env key=\"K\" value=\"w\"/></config>" },
	{ "<config><env key=\"\" value=\"v\"/><env key=\"A=B\" value=\"1\"/></config>" },
	{ "<config><arg value=\"a &amp; b\"/><env key=\"K\" value=\"&#65;\"/></config>" },
	{ with_nuls("<config><arg value=\"a\0\"/><env key=\"K\" value=\"v\0\"/></config>") },
	{ with_nuls("<config><env key=\"K\0\" value=\"v\"/></config>") },
	{ with_nuls("<config><env key=\"K\" key=\"\0\" value=\"v\"/></config>") },
	{ "<config><arg value=\"a\"/><broken><arg value=\"b\"/></config>" },
	{ "<config><arg value=\"a\"><arg value=\"nested\"/></arg><env/><env key=\"K\"/></config>" },
};

/* keys with '=', empty, given twice, in every combination, and set again */
std::vector<Case> key_combinations()
{
	std::vector<Case> all;
	char const *const forms[] = { "K", "", "A=B", "=", "K=" };
	for (char const *first : forms)
		for (char const *second : forms)
			for (char const *again : { "", "<env key=\"K\" value=\"3\"/>", "<env key=\"A\" value=\"3\"/>" })
				all.push_back({ std::string("<config><env key=\"") + first + "\" value=\"1\"/>"
				                "<env key=\"" + first + "\" key=\"" + second + "\" value=\"2\"/>" + again
				                + "<env key=\"" + second + "=x\"/></config>" });
	return all;
}

/* every golden configuration, whose warnings are each of its kind */
std::vector<Case> golden_configurations()
{
	std::vector<Case> all;
	for (auto const &file : std::filesystem::directory_iterator(GOLDEN_DIR))
		if (file.path().extension() == ".xml") {
			std::ifstream in(file.path(), std::ios::binary);
			all.push_back({ std::string(std::istreambuf_iterator<char>(in), { }) });
		}
	return all;
}

} // namespace

TEST(Normal_run_check, predicts_the_builders_vectors_and_warnings)
{
	std::vector<Case> all(std::begin(cases), std::end(cases));
	for (std::vector<Case> const &more : { key_combinations(), golden_configurations() })
		all.insert(all.end(), more.begin(), more.end());
	ASSERT_GT(all.size(), std::size(cases) + 75);
	for (Case const &c : all) {
		SCOPED_TRACE(c.text.substr(0, 400));
		Check_report const full = check_configuration("c.xml", c.text.data(), c.text.size());
		Check_report const run  = check_configuration("c.xml", c.text.data(), c.text.size(),
		                                              { false, 1 });
		EXPECT_EQ(run.argv, full.argv);
		EXPECT_EQ(run.environ, full.environ);
		EXPECT_EQ(run.default_argv, full.default_argv);
		EXPECT_TRUE(run.sub_nodes.empty());
		EXPECT_EQ(run.status, full.status);
		EXPECT_EQ(run.warnings(), full.warnings());
		ASSERT_EQ(run.diagnostics.size(), std::min<size_t>(full.diagnostics.size(), 1));
		for (size_t i = 0; i < run.diagnostics.size(); i++) {
			EXPECT_EQ(run.diagnostics[i].message, full.diagnostics[i].message);
			EXPECT_EQ(run.diagnostics[i].hint, full.diagnostics[i].hint);
			EXPECT_EQ(run.diagnostics[i].at.line, full.diagnostics[i].at.line);
			EXPECT_EQ(run.diagnostics[i].at.column, full.diagnostics[i].at.column);
		}
	}
}
