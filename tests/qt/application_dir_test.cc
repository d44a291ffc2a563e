/*
 * End to end with Qt 6: Qt takes the launcher's directory for the
 * application's — applicationDirPath, the qt.conf it reads, the first QML
 * import path — while the component can find its own directory itself.
 */

#include <QLibraryInfo>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

#ifdef PATHS_COMPONENT

namespace {

std::string canonical_dir(std::string const &file)
{
	return std::filesystem::canonical(file).parent_path().string();
}

/* the test component's answers, one "what: path" a line */
std::string paths(std::string const &launcher_dir, std::string const &plugins)
{
	return "application dir: " + launcher_dir + "\n"
	       "plugins: " + plugins + "\n"
	       "first QML import path: " + launcher_dir + "\n"
	       "component dir: " + canonical_dir(PATHS_COMPONENT) + "\n";
}

} // namespace

TEST(Qt_application_dir, is_the_launchers_and_the_component_finds_its_own_with_dladdr)
{
	Process_result const r = run_process({ OMBREL_RUN, PATHS_COMPONENT });
	ASSERT_EQ(r.status, 0) << r.err;
	/* no qt.conf beside the launcher: the plug-ins of the Qt it links */
	std::string const plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
	EXPECT_EQ(r.out, paths(canonical_dir(OMBREL_RUN), plugins));
}

TEST(Qt_application_dir, a_qt_conf_beside_the_launcher_is_read_for_every_component)
{
	/* a copy of the launcher with a qt.conf of its own beside it */
	Scratch_dir const scratch("qt");
	std::string const launcher = scratch.path + "/ombrel-run";
	std::filesystem::copy_file(OMBREL_RUN, launcher);
	scratch.write("qt.conf", "[Paths]\nPrefix=/nonexistent/prefix\nPlugins=plugins\n");

	Process_result const r = run_process({ launcher, PATHS_COMPONENT });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, paths(canonical_dir(launcher), "/nonexistent/prefix/plugins"));
}

#endif
