/*
 * A QT_QPA_PLATFORM that the component's Qt has no plug-in for is told by
 * --check and by a start, from the plug-ins that Qt would look in: its
 * own and those of the directories the configuration adds, read by their
 * metadata and never loaded. Qt's own list of plug-ins is the machine's,
 * so what is told is compared by its parts.
 */

#include <string>

#include <QLibraryInfo>
#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

std::string config(std::string const &platform, std::string const &more = "")
{
	return "<config><arg value=\"viewer\"/><env key=\"QT_QPA_PLATFORM\" value=\"" + platform + "\"/>"
	       + more + "</config>";
}

Process_result check(std::string const &configuration)
{
	return run_process({ OMBREL_RUN, "--check", "--config", "-", GUI_LINKED_COMPONENT }, configuration);
}

/* a plug-in file as Qt 6 writes its metadata: CBOR {"Keys": ["NAME"]} in a note */
std::string fake_plugin(std::string const &name)
{
	static char const head[] = "\x7f" "ELF....Qtqt-project!\x00\x01\x06\x04\x01\xbf\x04\xa1\x64Keys\x81";
	return std::string(head, sizeof head - 1) + (char)(0x60 + name.size()) + name + "\xff";
}

} // namespace


TEST(Qt_platform, one_the_components_qt_has_no_plug_in_for_is_told_with_what_was_meant)
{
	Process_result const r = check(config("x11"));
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_NE(r.out.find("warning: environ[0] sets QT_QPA_PLATFORM to \"x11\", but the component's Qt "
	                     "has no plug-in for \"x11\" in "), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("offscreen"), std::string::npos) << r.out;  /* among those it has */
	if (r.out.find(", xcb)") != std::string::npos || r.out.find("xcb,") != std::string::npos) {
		EXPECT_NE(r.out.find("Qt names its X11 platform \"xcb\": write xcb"), std::string::npos) << r.out;
	}
}

TEST(Qt_platform, one_of_its_plug_ins_or_of_a_list_is_not_told)
{
	for (char const *platform : { "offscreen", "minimal", "wayland;offscreen", "offscreen:fontengine=freetype" }) {
		Process_result const r = check(config(platform));
		EXPECT_EQ(r.status, 0) << platform << ": " << r.out;
	}
}

TEST(Qt_platform, the_directories_the_configuration_adds_are_read_by_their_metadata)
{
	Scratch_dir const scratch("qt-plugins");
	std::string const platforms = scratch.path + "/platforms";
	ASSERT_EQ(run_process({ "/bin/mkdir", platforms }, "").status, 0);
	/* a file name that says nothing of the key, as libqwayland-generic.so's "wayland" */
	scratch.write("platforms/libqfancy-generic.so", fake_plugin("fancy"));
	scratch.write("own.so", "");

	std::string const by_plugin_path = "<env key=\"QT_PLUGIN_PATH\" value=\"/nowhere:" + scratch.path + "\"/>";
	EXPECT_EQ(check(config("fancy", by_plugin_path)).status, 0);
	EXPECT_EQ(check(config("fancy", "<env key=\"QT_QPA_PLATFORM_PLUGIN_PATH\" value=\"" + platforms + "\"/>"))
	          .status, 0);
	Process_result const r = check(config("fnacy", by_plugin_path));
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_NE(r.out.find("did you mean fancy?"), std::string::npos) << r.out;
}

TEST(Qt_platform, a_plug_in_named_as_qt_names_them_counts_by_its_keys_not_its_name)
{
	Scratch_dir const scratch("qt-plugins");
	ASSERT_EQ(run_process({ "/bin/mkdir", scratch.path + "/platforms" }, "").status, 0);
	scratch.write("platforms/libqnamed.so", fake_plugin("named"));
	scratch.write("platforms/libqliar.so", fake_plugin("other"));
	std::string const by_plugin_path = "<env key=\"QT_PLUGIN_PATH\" value=\"" + scratch.path + "\"/>";

	EXPECT_EQ(check(config("named", by_plugin_path)).status, 0);
	EXPECT_EQ(check(config("liar;named", by_plugin_path)).status, 0);
	/* libqliar.so provides "other": "liar" is told, with all there is */
	Process_result const r = check(config("liar", by_plugin_path));
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_NE(r.out.find("has no plug-in for \"liar\""), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("named"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("other"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("offscreen"), std::string::npos) << r.out;
}

TEST(Qt_platform, a_start_tells_it_before_qt_aborts_and_strict_refuses)
{
	Process_result const run = run_process({ OMBREL_RUN, "--config", "-", GUI_LINKED_COMPONENT }, config("x11"));
	EXPECT_EQ(run.err.rfind("ombrel-run: standard input: warning: environ[0] sets QT_QPA_PLATFORM to \"x11\"", 0),
	          0u) << run.err;
	Process_result const strict = run_process({ OMBREL_RUN, "--strict", "--config", "-", GUI_LINKED_COMPONENT },
	                                          config("x11"));
	EXPECT_EQ(strict.status, 125) << strict.err;
	EXPECT_EQ(strict.out, "") << "the component ran";
}

TEST(Qt_platform, an_accepted_kind_is_none_in_the_check_and_the_start)
{
	Process_result const checked = run_process({ OMBREL_RUN, "--check", "--accept", "qt-platform", "--config", "-",
	                                             GUI_LINKED_COMPONENT }, config("x11"));
	EXPECT_EQ(checked.status, 0) << checked.out;
	Process_result const started = run_process({ OMBREL_RUN, "--strict", "--accept", "qt-display", "--config", "-",
	                                             GUI_LINKED_COMPONENT }, "<config><arg value=\"viewer\"/></config>");
	EXPECT_EQ(started.status, 0) << started.err;
	EXPECT_EQ(started.err.find("ombrel-run: "), std::string::npos) << started.err;
	EXPECT_EQ(started.out, "#ff0000\n");
}

TEST(Qt_platform, an_isolated_start_tells_it_too_before_confining_anything)
{
	Process_result const r = run_process({ OMBREL_RUN, "--isolate", "--strict", "--config", "-", GUI_LINKED_COMPONENT },
	                                     "<config><arg value=\"viewer\"/></config>");
	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_NE(r.err.find("warning: the component links Qt's GUI module (libQt6Gui.so.6)"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("error: not started: the component's Qt draws warnings"), std::string::npos) << r.err;
	EXPECT_EQ(r.out, "");
}

/* a GUI component checked for --isolate: its Qt's plug-ins in the view, or the option that gives them */
TEST(Qt_platform, an_isolated_view_without_the_plug_ins_is_told_with_the_option_that_gives_them)
{
	std::string const plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
	std::string const offscreen = config("offscreen");
	std::string const on_x11 = "<config><arg value=\"viewer\"/><env key=\"DISPLAY\" value=\":0\"/></config>";
	struct { std::vector<std::string> options; std::string config; bool told; } const cases[] = {
		{ { "--isolate" },                                                   offscreen, true },
		{ { "--isolate" },                                                   on_x11,    true },
		{ { "--isolate", "--qt-view" },                                      offscreen, false },
		{ { "--isolate", "--ro-bind", plugins + ":" + plugins },             offscreen, false },
		{ { "--isolate", "--ro-bind", plugins + ":" + plugins },             on_x11,    false },
		{ { "--isolate", "--ro-bind", "/usr/share/fonts:/usr/share/fonts" }, offscreen, true },
		{ { },                                                               offscreen, false },
		{ { "--isolate", "--strict", "--accept", "isolated-qt" },            offscreen, false },
	};
	for (auto const &c : cases) {
		std::vector<std::string> args = { OMBREL_RUN, "--check" };
		args.insert(args.end(), c.options.begin(), c.options.end());
		args.insert(args.end(), { "--config", "-", GUI_LINKED_COMPONENT });
		Process_result const r = run_process(args, c.config);
		std::string const options = testing::PrintToString(c.options) + " " + c.config;
		EXPECT_EQ(r.out.find("[-Wisolated-qt]") != std::string::npos, c.told) << options << "\n" << r.out;
		if (c.told) {
			EXPECT_NE(r.out.find("; add --qt-view,"), std::string::npos) << r.out;
		}
		EXPECT_EQ(r.status, c.told ? 1 : 0) << options << "\n" << r.out;
	}
}
