/*
 * A normal run's check lists no sub-nodes and keeps only the first
 * warnings: every case gives the same vectors as --check, the same
 * count of warnings and the first of them.
 */

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

} // namespace

TEST(Normal_run_check, predicts_the_builders_vectors_and_warnings)
{
	int const quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
	for (Case const &c : cases) {
		SCOPED_TRACE(c.text);
		Check_report const full = check_configuration("c.xml", c.text.data(), c.text.size(), quiet);
		Check_report const run  = check_configuration("c.xml", c.text.data(), c.text.size(), quiet,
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
	close(quiet);
}
