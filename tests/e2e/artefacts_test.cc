/*
 * End to end: what the built library and launcher export and import.
 */

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

TEST(Artefacts, library_exports_only_its_entry_point)
{
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--defined-only", VIREON_LIBRARY });
	ASSERT_EQ(r.status, 0) << r.err;

	std::vector<std::string> symbols;
	size_t pos = 0;
	while (pos < r.out.size()) {
		size_t const end = r.out.find('\n', pos);
		std::string const line = r.out.substr(pos, end - pos);
		symbols.push_back(line.substr(line.rfind(' ') + 1));
		pos = end + 1;
	}
	EXPECT_EQ(symbols, std::vector<std::string> { "_ZN4Libc9Component9constructERNS_3EnvE" });
}

TEST(Artefacts, library_leaves_main_to_the_component)
{
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--undefined-only", VIREON_LIBRARY });
	EXPECT_NE(r.out.find(" U main\n"), std::string::npos) << r.out;
}

TEST(Artefacts, launcher_exports_no_main)
{
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--defined-only", OMBREL_RUN });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out.find(" main\n"), std::string::npos) << r.out;
}
