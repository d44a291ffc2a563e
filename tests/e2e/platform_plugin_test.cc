/*
 * End to end: the Qt platform plug-in bound at its fixed path, its
 * initialiser, and a component without one.
 */

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>
#include <support/binds_here.h>

namespace {

std::string const plugin_error =
	"Could not find 'initialize_qpa_plugin' \t\t\t                 function in QPA plugin\n";

} // namespace

TEST(Platform_plugin, without_initialiser_the_component_stops_before_main)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	/* the configuration would log if it were read */
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	Process_result const r = run({ "--bind", std::string(PLUGIN_WITHOUT_INIT) + ":" + plugin_dst,
	                               "--config", config.path, report });
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	/* the launcher's warning about it, then the plug-in error alone */
	std::string const warning = with_path(warn + "1:9: warning: <env> has no 'key' and no 'value' "
		"attribute and takes no environ slot; write <env key=\"...\" value=\"...\"/> [-Wmissing-attribute]\n", config.path);
	ASSERT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
	EXPECT_EQ(r.err.size() - warning.size(), 82u);
	EXPECT_EQ(r.err.substr(warning.size()), plugin_error);
}

TEST(Platform_plugin, initialiser_runs_before_the_configuration_is_read)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	Temp_file const config("<config><arg value=\"x\"/><env key=\"A\" value=\"1\"/>"
	                       "<env key=\"HOST_MARK\" value=\"configured\"/></config>");
	Process_result const r = run({ "--bind", std::string(PLUGIN_WITH_INIT) + ":" + plugin_dst,
	                               "--config", config.path, report },
	                             "", { "HOST_MARK=launcher" });
	EXPECT_EQ(r.status, 0);
	/* at that time the environment is not yet the configured one, and
	 * nothing of the launcher's is left */
	EXPECT_EQ(r.err, "plugin: configuration handed over 0 times, has config=yes, HOST_MARK=unset\n"
	                 "plugin: on the framework's log\n");
	EXPECT_EQ(r.out, "argc=1\nargv[0]=x\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	                 "environ[0]=A=1\nenviron[1]=HOST_MARK=configured\nenviron[2]=null\none block\n");
}

TEST(Platform_plugin, plugin_and_library_write_on_the_launchers_one_log)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	/* a copy of the platform of their own would keep its log on standard error */
	Temp_file const config("<config><arg value=\"x\"/><env key=\"A\"/></config>");
	Temp_file const log("", "log.txt");
	Process_result const r = run({ "--bind", std::string(PLUGIN_WITH_INIT) + ":" + plugin_dst,
	                               "--config", config.path, "--log", log.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err.find("plugin: on the framework's log"), std::string::npos) << r.err;
	EXPECT_EQ(read_file(log.path), "plugin: on the framework's log\n<env> node lacks 'value' attribute\n");
}

TEST(Platform_plugin, exception_from_the_initialiser_is_reported)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	Process_result const r = run({ "--bind", std::string(PLUGIN_THROWING) + ":" + plugin_dst, report });
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.out, "");
	EXPECT_NE(r.err.find("an exception left the component's entry point: std::runtime_error: "
	                     "plug-in cannot reach the display"), std::string::npos) << r.err;
}

TEST(Platform_plugin, no_plugin_no_output)
{
	struct stat st;
	ASSERT_NE(stat(plugin_dst.c_str(), &st), 0) << "the host must not have the plug-in path";
	Process_result const r = run({ report });
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}
