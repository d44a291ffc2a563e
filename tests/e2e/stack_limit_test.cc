/*
 * A stack limit too small for the launcher and the builder (ulimit -s) is
 * refused at once with a message that names it, in runs and in --check,
 * for the smallest configuration and a large one, instead of a SIGSEGV
 * somewhere in the start. Below about 24 KiB the loader itself cannot
 * always start the launcher, as it cannot start /bin/true below about
 * 16 KiB: that is before any of the launcher's code runs.
 */

#include <string>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

struct Stack_case
{
	char const *name;
	bool        check;
	bool        large;
};

Stack_case const stack_cases[] = {
	{ "run_empty", false, false }, { "run_large", false, true },
	{ "check_empty", true, false }, { "check_large", true, true },
};

/* about a megabyte: the builder's cache on the stack fills up */
std::string large_configuration()
{
	std::string text = "<config>";
	for (int i = 0; i < 20000; i++)
		text += "<arg value=\"a" + std::to_string(i) + "\"/><env key=\"K" + std::to_string(i)
		      + "\" value=\"v\"/><!-- c --><x/>";
	return text + "</config>";
}

Process_result run_with_stack(unsigned kib, Stack_case const &c, std::string const &config)
{
	/* the environment, which lies on the stack too, is left out: the loader's
	 * own need comes near the smallest limit tested */
	std::vector<std::string> args { "/usr/bin/env", "-i", "/bin/sh", "-c", "ulimit -s " + std::to_string(kib) + " && exec \"$@\"",
	                                "sh", OMBREL_RUN };
	if (c.check)
		args.push_back("--check");
	args.insert(args.end(), { "--config", config });
	if (!c.check)
		args.push_back(REPORT_COMPONENT);
	return run_process(args);
}

class Stack_limit : public testing::TestWithParam<Stack_case> { };

} // namespace


TEST_P(Stack_limit, too_small_is_refused_with_its_size_and_enough_runs)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers' own start needs more stack than the launcher";
#endif
	Stack_case const &c = GetParam();
	Scratch_dir const dir("stack");
	std::string const config = dir.write("config.xml", c.large ? large_configuration() : "<config/>");

	for (unsigned kib : { 24u, 32u, 48u, 64u }) {
		SCOPED_TRACE("ulimit -s " + std::to_string(kib));
		Process_result const r = run_with_stack(kib, c, config);
		EXPECT_EQ(r.status, 125) << r.err;
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err.rfind("ombrel-run: the stack limit (ulimit -s) of " + std::to_string(kib)
		                      + " KiB is too small: the launcher and the builder need ", 0), 0u) << r.err;
		EXPECT_NE(r.err.find("; raise it with 'ulimit -s "), std::string::npos) << r.err;
	}

	/* what the refusal asks for is enough */
	Process_result const r = run_with_stack(128, c, config);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err.find("stack limit"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Stack_limit, testing::ValuesIn(stack_cases),
	[] (auto const &info) { return std::string(info.param.name); });
