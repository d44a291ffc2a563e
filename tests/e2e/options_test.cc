/*
 * End to end: the launcher's command line, with and without a
 * configuration, and --check, which starts nothing.
 */

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <e2e/launcher_run.h>

TEST(Launcher, without_configuration_environ_is_empty)
{
	Process_result const r = run({ report }, "", { "HOST_MARK=launcher" });
	EXPECT_EQ(r.out, "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\n"
	                 "envp is environ=yes\nenviron[0]=null\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

/* C code walks environ without asking whether it is null */
TEST(Launcher, without_configuration_a_c_component_walks_environ)
{
	Process_result const r = run({ WALK_ENVIRON_COMPONENT });
	EXPECT_EQ(r.out, "0 entries\n");
	EXPECT_EQ(r.status, 0);

	Temp_file const config("<config><env key=\"A\" value=\"1\"/></config>");
	EXPECT_EQ(run({ "--config", config.path, WALK_ENVIRON_COMPONENT }).out, "A=1\n1 entries\n");
}

TEST(Launcher, configuration_from_standard_input)
{
	Process_result const r = run({ "--config", "-", report },
	                             "<config><arg value=\"from-stdin\"/></config>");
	EXPECT_NE(r.out.find("argv[0]=from-stdin\n"), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 0);
}

TEST(Launcher, option_with_equals_sign)
{
	Temp_file const file("<config><arg value=\"eq\"/></config>");
	Process_result const r = run({ "--config=" + file.path, report });
	EXPECT_NE(r.out.find("argv[0]=eq\n"), std::string::npos) << r.out;
}

TEST(Launcher, help_and_version)
{
	Process_result const help = run({ "--help" });
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.rfind("Usage: ombrel-run [--config FILE|-] [--env KEY[=VALUE]]... [--log FILE|-] "
	                         "[--bind|--ro-bind SRC:DST]... [--strict [--accept KIND]...] COMPONENT\n"
	                         "  or:  ombrel-run --isolate [--no-network] [OPTION]... COMPONENT\n"
	                         "  or:  ombrel-run --check [--json] [--isolate] --config FILE|- "
	                         "[--env KEY[=VALUE]]... [COMPONENT]\n", 0), 0u);

	Process_result const version = run({ "--version" });
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out.rfind("ombrel-run (vireon) ", 0), 0u);
}

TEST(Launcher, check_loads_no_component)
{
	Temp_file const config("<config><arg value=\"x\"/></config>");
	Process_result const r = run({ "--check", "--config", config.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	EXPECT_NE(r.out.find("  argv[0] = \"x\"\n"), std::string::npos) << r.out;
	EXPECT_EQ(r.out, run({ "--check", "--config", config.path }).out) << "the component ran";
}

TEST(Launcher, check_of_an_unreadable_configuration)
{
	Process_result const text = run({ "--check", "--config", "/nonexistent/config.xml" });
	EXPECT_EQ(text.status, 125);
	EXPECT_NE(text.err.find("cannot read configuration '/nonexistent/config.xml'"), std::string::npos);

	/* JSON readers get their document all the same */
	Process_result const json = run({ "--check", "--json", "--config", "/nonexistent/config.xml" });
	EXPECT_EQ(json.status, 125);
	nlohmann::json const doc = nlohmann::json::parse(json.out);
	EXPECT_EQ(doc.at("status"), 125);
	EXPECT_EQ(doc.at("diagnostics").at(0).at("severity"), "error");
	EXPECT_EQ(doc.at("diagnostics").at(0).at("message"), "cannot read: No such file or directory");
}
