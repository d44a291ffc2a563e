/*
 * End to end: configurations at and beyond what the launcher reads:
 * 4 GiB, a stream that outgrows memory, a deep unclosed nesting.
 */

#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

namespace {

/* a file of 'size' bytes that holds 'content' at its start and holes after it */
struct Sparse_file : Temp_file
{
	Sparse_file(std::string const &content, off_t size) : Temp_file(content, "sparse.xml")
	{
		EXPECT_EQ(truncate(path.c_str(), size), 0);
	}
};

} // namespace

TEST(Configuration_bounds, a_file_of_4_GiB_or_more_is_refused_before_it_is_read)
{
	Sparse_file const file("<config><arg value=\"x\"/></config>", 5ll << 30);
	Process_result const r = run({ "--config", file.path, report });
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: cannot read configuration '" + file.path
	                 + "': is 4 GiB or larger, more than a configuration can be\n");
}

TEST(Configuration_bounds, the_limit_lies_at_4_GiB_exactly)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
	/* a file accepted by its size is then too large to hold under the memory limit */
	struct Edge { off_t size; std::string refusal; };
	for (Edge const &e : { Edge { 4ll << 30, "is 4 GiB or larger, more than a configuration can be" },
	                       Edge { (4ll << 30) - 1, "out of memory after 0 bytes" } }) {
		Sparse_file const file("<config><arg value=\"x\"/></config>", e.size);
		Process_result const r = run_process({ "/bin/sh", "-c",
			"ulimit -v 1000000 && exec " + launcher + " --config " + file.path + " " + report });
		EXPECT_EQ(r.status, 125) << e.size;
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "ombrel-run: cannot read configuration '" + file.path + "': " + e.refusal + "\n");
	}
}

TEST(Configuration_bounds, a_stream_that_outgrows_memory_is_refused_with_a_message)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
	/* the address space limit is reached long before 4 GiB of zeros */
	Process_result const s = run_process({ "/bin/sh", "-c",
		"cat /dev/zero | (ulimit -v 1000000 && exec " + launcher + " --config - " + report + ")" });
	EXPECT_EQ(s.status, 125);
	EXPECT_EQ(s.out, "");
	EXPECT_NE(s.err.find("ombrel-run: cannot read configuration standard input: out of memory after "),
	          std::string::npos) << s.err;
}

TEST(Configuration_bounds, a_deep_unclosed_nesting_under_a_memory_limit_is_refused_with_a_message)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
	/* 200 MB of '<a>': the message about it must fit in what is left */
	Temp_file const file("", "nested.xml");
	{
		std::ofstream out(file.path, std::ios::binary);
		std::string const block = [] { std::string b; for (int i = 0; i < 1 << 16; i++) b += "<a>"; return b; }();
		for (size_t written = 0; written < 200u << 20; written += block.size())
			out << block;
	}
	Process_result const r = run_process({ "/bin/sh", "-c",
		"ulimit -v 1000000 && exec " + launcher + " --config " + file.path + " " + report });
	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err.rfind("ombrel-run: ", 0), 0u) << r.err.substr(0, 200);
}
