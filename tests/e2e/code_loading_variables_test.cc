/*
 * Variables that make a process load code, or read files, that their value
 * names: set by a configuration, they choose what runs with the launcher's
 * rights. As glibc drops them, a run whose real user lacks the launcher's
 * rights (a set-uid or file-capability start) warns of each and --strict
 * refuses; root running its own configuration, or a user holding the
 * capabilities itself, chose them and is not warned. The loader's LD_
 * variables, which never act on the component itself, are told in every
 * run. A planted iconv module shows what is at stake.
 */

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <e2e/run_as.h>
#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

bool exists(std::string const &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

/* a GCONV_PATH directory whose character set VIREON-MARK is the marker module */
struct Planted_module
{
	Scratch_dir scratch { "gconv" };
	std::string marker = scratch.path + "/MARKER";

	Planted_module()
	{
		chmod(scratch.path.c_str(), 0777);  /* any user may leave the marker */
		scratch.write("gconv-modules",
			"module  VIREON-MARK//  INTERNAL  " GCONV_MARKER "  1\n"
			"module  INTERNAL  VIREON-MARK//  " GCONV_MARKER "  1\n");
	}

	/* a component that converts to VIREON-MARK, through iconv(1) */
	std::string configuration() const
	{
		return "<config><arg value=\"/usr/bin/iconv\"/><arg value=\"-f\"/><arg value=\"UTF-8\"/>"
		       "<arg value=\"-t\"/><arg value=\"VIREON-MARK\"/><arg value=\"/dev/null\"/>"
		       "<env key=\"GCONV_PATH\" value=\"" + scratch.path + "\"/>"
		       "<env key=\"VIREON_MARKER\" value=\"" + marker + "\"/></config>";
	}
};

Process_result launch_as(Run_as r, std::vector<std::string> const &args, std::string const &input)
{
	std::vector<std::string> argv;
	std::string why;
	if (!run_as_prefix(r, { OMBREL_RUN, RUN_COMMAND_COMPONENT, GCONV_MARKER }, argv, why))
		return { -2, "", why };
	argv.push_back(OMBREL_RUN);
	argv.insert(argv.end(), args.begin(), args.end());
	return run_process(argv, input);
}

std::string const gconv_warning = "1:142: warning: environ[0] sets \"GCONV_PATH\", which makes a "
	"process load code or read files that its value names: here they are chosen by the "
	"configuration and used with the launcher's privileges; leave it out, or run ombrel-run "
	"without privileges [-Wcode-loading-variable]\n";

} // namespace


TEST(Code_loading_variables, a_planted_iconv_module_never_runs_set_uid_under_strict)
{
	Planted_module const m;
	Process_result const r = launch_as(Run_as::SET_UID_ROOT, { "--strict", "--config", "-", RUN_COMMAND_COMPONENT },
	                                   m.configuration());
	if (r.status == -2)
		GTEST_SKIP() << r.err;
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.err, "ombrel-run: standard input:" + gconv_warning + "ombrel-run: standard input: "
	                 "error: not started: the configuration draws warnings and --strict is given\n");
	EXPECT_FALSE(exists(m.marker)) << "the planted module ran";
}

/* the rule is that a configuration is as powerful as its runner: root's own
 * choice runs, under --strict too, and the module is real */
TEST(Code_loading_variables, root_running_its_own_configuration_is_not_warned)
{
	Planted_module const m;
	Process_result const r = launch_as(Run_as::ROOT, { "--strict", "--config", "-", RUN_COMMAND_COMPONENT },
	                                   m.configuration());
	if (r.status == -2)
		GTEST_SKIP() << r.err;
	EXPECT_NE(r.status, 125) << r.err;
	EXPECT_EQ(r.err.find("ombrel-run: "), std::string::npos) << r.err;
	EXPECT_TRUE(exists(m.marker)) << "the planted module does not load: this test shows nothing";
}

TEST(Code_loading_variables, an_unprivileged_run_is_not_warned)
{
	Planted_module const m;
	Process_result const r = launch_as(Run_as::NOBODY, { "--strict", "--config", "-", RUN_COMMAND_COMPONENT },
	                                   m.configuration());
	if (r.status == -2)
		GTEST_SKIP() << r.err;
	EXPECT_NE(r.status, 125) << r.err;
	EXPECT_EQ(r.err.find("ombrel-run: "), std::string::npos) << r.err;
	EXPECT_TRUE(exists(m.marker));
}


namespace {

struct Variable_case
{
	char const *key;
	bool        always;   /* told unprivileged too */
};

Variable_case const variable_cases[] = {
	{ "LD_PRELOAD", true }, { "LD_LIBRARY_PATH", true }, { "LD_AUDIT", true }, { "LD_BIND_NOW", true },
	{ "GCONV_PATH", false }, { "GETCONF_DIR", false }, { "HOSTALIASES", false },
	{ "LOCALDOMAIN", false }, { "LOCPATH", false }, { "MALLOC_TRACE", false }, { "NIS_PATH", false },
	{ "NLSPATH", false }, { "RESOLV_HOST_CONF", false }, { "RES_OPTIONS", false }, { "TMPDIR", false },
	{ "TZDIR", false }, { "QT_PLUGIN_PATH", false }, { "QT_QPA_PLATFORM_PLUGIN_PATH", false },
	{ "QT_QPA_GENERIC_PLUGINS", false }, { "QML2_IMPORT_PATH", false }, { "QML_IMPORT_PATH", false },
};

class Variable : public testing::TestWithParam<std::tuple<Variable_case, Run_as>> { };

} // namespace

TEST_P(Variable, is_told_by_the_check_when_it_can_choose_code)
{
	auto const &[c, run_as] = GetParam();
	std::string const config = "<config><env key=\"LANG\" value=\"C\"/><env key=\"" + std::string(c.key)
	                         + "\" value=\"/somewhere\"/></config>";
	Process_result const r = launch_as(run_as, { "--check", "--config", "-" }, config);
	if (r.status == -2)
		GTEST_SKIP() << r.err;

	std::string const named = "standard input:1:36: warning: environ[1] sets \"" + std::string(c.key) + "\"";
	bool const told = c.always || run_as == Run_as::SET_UID_ROOT;
	EXPECT_EQ(r.status, told ? 1 : 0) << r.out;
	EXPECT_EQ(r.out.find(named) != std::string::npos, told) << r.out;
	if (told) {
		EXPECT_NE(r.out.find(c.always ? "which the loader reads only when a program starts"
		                              : "used with the launcher's privileges"), std::string::npos) << r.out;
	}
	/* a key is matched whole */
	Process_result const longer = launch_as(run_as, { "--check", "--config", "-" },
		"<config><env key=\"X" + std::string(c.key) + "\" value=\"/somewhere\"/></config>");
	EXPECT_EQ(longer.status, 0) << longer.out;
}

INSTANTIATE_TEST_SUITE_P(Table, Variable,
	testing::Combine(testing::ValuesIn(variable_cases),
	                 testing::Values(Run_as::ROOT, Run_as::SET_UID_ROOT, Run_as::NOBODY_WITH_A_CAPABILITY,
	                                 Run_as::NOBODY_WITH_A_HIGH_CAPABILITY, Run_as::NOBODY)),
	[] (auto const &info) {
		return std::string(std::get<0>(info.param).key) + "_" + run_as_name(std::get<1>(info.param));
	});

/* a copy of the launcher with a file capability, started by nobody: the
 * real user lacks what the process holds, as in a set-uid start */
TEST(Code_loading_variables, a_file_capability_start_is_told)
{
	if (geteuid() != 0 || access("/usr/sbin/setcap", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "needs root, setcap and setpriv to give a copy of the launcher a file capability";
	Scratch_dir const scratch { "file-capability" };
	chmod(scratch.path.c_str(), 0755);
	std::string const copy = scratch.path + "/ombrel-run";
	Process_result const copied = run_process({ "/bin/cp", OMBREL_RUN, copy }, "");
	Process_result const capped = run_process({ "/usr/sbin/setcap", "cap_chown+ep", copy }, "");
	if (copied.status != 0 || capped.status != 0)
		GTEST_SKIP() << "cannot give a copy of the launcher a file capability here: " << capped.err;

	Process_result const r = run_process({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
		"--clear-groups", copy, "--check", "--config", "-" },
		"<config><env key=\"QT_PLUGIN_PATH\" value=\"/somewhere\"/></config>");
	if (r.status == 126 || r.status == 127)
		GTEST_SKIP() << "the copy does not start for nobody (a nosuid /tmp?): " << r.err;
	EXPECT_EQ(r.status, 1) << r.out << r.err;
	EXPECT_NE(r.out.find("used with the launcher's privileges"), std::string::npos) << r.out;
}
