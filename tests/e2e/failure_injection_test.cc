/*
 * Memory running out at any allocation of a whole start (launcher,
 * namespace, loader, builder, log): the start ends with a status of its
 * own and a message, never a signal, and main never runs with less than
 * its configuration. The sweep fails each call from the first on, once
 * or for good.
 */

#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>
#include <support/binds_here.h>

namespace {

/* the start under test: a configuration with a log message, and a bind when root
 * where binds can be made */
std::vector<std::string> start(Scratch_dir const &dir)
{
	std::string const config = dir.path + "/config.xml";
	std::ofstream(config) << "<config><arg value=\"a\"/><env/><arg value=\"b\"/>"
	                         "<env key=\"K\" value=\"v\"/><arg value=\"c\"/>"
	                         "<env key=\"L\" value=\"w\"/></config>";
	std::vector<std::string> args { OMBREL_RUN, "--config", config };
	std::string why;
	if (geteuid() == 0 && binds_possible(why))
		args.insert(args.end(), { "--bind", config + ":/vireon-oom/config.xml" });
	args.push_back(CHECK_ARGUMENTS_COMPONENT);
	return args;
}

/* the launcher's warning about the <env> without attributes, then the log */
std::string expected_err(Scratch_dir const &dir)
{
	return "ombrel-run: " + dir.path + "/config.xml:1:25: warning: <env> has no 'key' and no 'value' "
	       "attribute and takes no environ slot; write <env key=\"...\" value=\"...\"/> [-Wmissing-attribute]\n"
	       "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n";
}

unsigned long count_calls(Scratch_dir const &dir)
{
	std::string const file = dir.path + "/count";
	Process_result const r = run_process(start(dir), "",
		{ "LD_PRELOAD=" FAILING_MALLOC, "VIREON_MALLOC_COUNT=" + file });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "complete\n");
	unsigned long n = 0;
	std::ifstream(file) >> n;
	return n;
}

void fail_every_call(bool and_after)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers keep their own malloc";
#endif
	Scratch_dir const dir("oom");
	unsigned long const calls = count_calls(dir);
	ASSERT_GT(calls, 10u);

	std::set<int> statuses;
	for (unsigned long n = 1; n <= calls + 1; n++) {
		std::vector<std::string> env { "LD_PRELOAD=" FAILING_MALLOC, "VIREON_FAIL_MALLOC=" + std::to_string(n) };
		if (and_after)
			env.push_back("VIREON_FAIL_MALLOC_AFTER=1");
		Process_result const r = run_process(start(dir), "", env);
		statuses.insert(r.status);

		SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(calls) + " failed");
		if (r.status == 0) {
			EXPECT_EQ(r.out, "complete\n");
			EXPECT_EQ(r.err, expected_err(dir));
			continue;
		}
		EXPECT_TRUE(r.status == 1 || r.status == 125 || r.status == 126) << r.status << ": " << r.err;
		EXPECT_EQ(r.out, "") << "main ran: " << r.err;
		/* running out of memory is the start's failure, never the component's exception */
		EXPECT_EQ(r.err.find("an exception left the component's entry point"), std::string::npos) << r.err;
		EXPECT_TRUE(r.err.find("ombrel-run: ") != std::string::npos
		         || r.err.find("vireon: out of memory") != std::string::npos) << r.err;
		if (testing::Test::HasFailure())
			break;  /* one report is enough */
	}
	std::string seen;
	for (int s : statuses)
		seen += " " + std::to_string(s);
	std::cout << calls << " allocations, statuses seen:" << seen << "\n";
}

} // namespace

TEST(Failure_injection, one_allocation_fails)         { fail_every_call(false); }
TEST(Failure_injection, memory_runs_out_for_good)     { fail_every_call(true); }

/* call 1 is libstdc++'s emergency pool for exceptions: with it gone no
 * bad_alloc can be thrown, and the launcher must still say what happened */
TEST(Failure_injection, memory_gone_from_the_first_allocation_on)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers keep their own malloc";
#endif
	Scratch_dir const dir("oom-first");
	std::vector<std::string> check { OMBREL_RUN, "--check", "--config", dir.write("c.xml", "<config/>") };
	for (std::vector<std::string> const &args : { start(dir), check }) {
		SCOPED_TRACE(args[1]);
		Process_result const r = run_process(args, "", { "LD_PRELOAD=" FAILING_MALLOC,
			"VIREON_FAIL_MALLOC=1", "VIREON_FAIL_MALLOC_AFTER=1" });
		EXPECT_EQ(r.status, 125);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "ombrel-run: out of memory\n");
	}
}
