/*
 * End to end: the warnings of a normal run on standard error, and
 * --strict, which refuses what draws them.
 */

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

TEST(Launcher, a_normal_run_shows_fifty_warnings_and_counts_the_rest)
{
	std::string text = "<config>\n";
	for (int i = 0; i < 60; i++)
		text += "<Arg value=\"x\"/>\n";
	Temp_file const config(text + "</config>\n");

	Process_result const r = run({ "--config", config.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	size_t lines = 0;
	for (char c : r.err)
		lines += c == '\n';
	EXPECT_EQ(lines, 51u) << r.err;
	EXPECT_NE(r.err.find("ombrel-run: " + config.path + ":51:1: warning: <Arg> takes no slot"), std::string::npos);
	EXPECT_EQ(r.err.find(":52:1: warning:"), std::string::npos);
	EXPECT_NE(r.err.find("ombrel-run: " + config.path + ": warning: 10 more warnings not shown; "
	                     "--check shows them all\n"), std::string::npos) << r.err;

	/* --check shows them all, and --strict counts them all */
	Process_result const check = run({ "--check", "--config", config.path });
	EXPECT_NE(check.out.find("\n60 warnings\n"), std::string::npos);
	EXPECT_EQ(run({ "--strict", "--config", config.path, report }).status, 125);
}
