/*
 * Nothing of the launcher's environment reaches the component: not its
 * 'environ', not what its static constructors find, not the block
 * /proc/self/environ shows, which the kernel wrote when the launcher
 * started and which 'environ' no longer points to. A secret in a CI job's
 * environment must stay the launcher's.
 */

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <e2e/run_as.h>
#include <support/process.h>
#include <support/binds_here.h>

namespace {

struct Environment_case
{
	char const *name;
	Run_as      run_as;
	bool        bind;
};

Environment_case const environment_cases[] = {
	{ "root",                    Run_as::ROOT,         false },
	{ "root_with_a_bind",        Run_as::ROOT,         true },
	/* the loader takes GCONV_PATH, the first string of the block, out of
	 * 'environ' of such a program, not out of the block */
	{ "set_uid_root",            Run_as::SET_UID_ROOT, false },
	{ "nobody",                  Run_as::NOBODY,       false },
	{ "nobody_with_a_bind",      Run_as::NOBODY,       true },
};

class Launcher_environment : public testing::TestWithParam<Environment_case> { };

} // namespace


TEST_P(Launcher_environment, is_not_readable_inside_the_component)
{
	Environment_case const &c = GetParam();
	std::vector<std::string> args;
	std::string why;
	if (!run_as_prefix(c.run_as, { OMBREL_RUN, ENVIRON_BLOCK_COMPONENT }, args, why))
		GTEST_SKIP() << why;
	args.push_back(OMBREL_RUN);
	if (c.bind) {
		SKIP_UNLESS_BINDS_POSSIBLE();
		args.insert(args.end(), { "--ro-bind", "/etc/hostname:/vireon-environment/hostname" });
	}
	args.insert(args.end(), { "--config", "-", ENVIRON_BLOCK_COMPONENT });

	Process_result const r = run_process(args, "<config><env key=\"OWN\" value=\"configured\"/></config>",
		{ "GCONV_PATH=/secret-gconv", "VIREON_SECRET=hunter2" });
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(std::regex_match(r.out, std::regex("block: [1-9][0-9]* bytes, 0 not zero\n"
	                                               "constructor saw 0 variables\n"))) << r.out;
	EXPECT_EQ(r.out.find("hunter2"), std::string::npos);
	EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, Launcher_environment, testing::ValuesIn(environment_cases),
	[] (auto const &info) { return std::string(info.param.name); });
