/*
 * What a component's Qt makes of its environment, from what is known of
 * that Qt: a display it cannot have, a platform none of its plug-ins has.
 */

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_finding.h"

#include <ombrel-run/check/qt_component.h>

namespace {

C_string_list list(std::vector<char const *> const &strings)
{
	C_string_list l;
	for (char const *s : strings)
		l.push_back(s);
	return l;
}

Qt_component const gui { "libQt6Gui.so.6", "/usr/lib/qt6/plugins/platforms", { "offscreen", "wayland", "xcb" } };

struct Case
{
	std::vector<char const *> argv, environ;
	char const *told;   /* the beginning of the one finding, or "" */
};

Case const cases[] = {
	{ { "viewer" }, { "LANG=C" },                        "the component links Qt's GUI module (libQt6Gui.so.6)" },
	{ { "viewer" }, { },                                 "the component links Qt's GUI module" },
	{ { "viewer" }, { "DISPLAY=:0" },                    "" },
	{ { "viewer" }, { "WAYLAND_DISPLAY=wayland-0" },     "" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=offscreen" },     "" },
	{ { "viewer" }, { "XDISPLAY=:0" },                   "the component links Qt's GUI module" },
	{ { "viewer" }, { "DISPLAY" },                       "the component links Qt's GUI module" },
	{ { "viewer", "-platform", "offscreen" }, { },       "" },
	{ { "viewer", "--platform", "offscreen" }, { },      "" },
	{ { "-platform", "offscreen" }, { },                 "the component links Qt's GUI module" },  /* argv[0] */
	{ { "viewer" }, { "QT_QPA_PLATFORM=x11" },           "environ[0] sets QT_QPA_PLATFORM to \"x11\", but the component's Qt has no plug-in for \"x11\" in /usr/lib/qt6/plugins/platforms (it has offscreen, wayland, xcb)" },
	{ { "viewer" }, { "A=1", "QT_QPA_PLATFORM=vnc" },    "environ[1] sets QT_QPA_PLATFORM to \"vnc\"" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=xcb:nograb" },    "" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=vnc;xcb" },       "" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=xcb;vnc" },       "" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=vnc;eglfs" },     "environ[0] sets QT_QPA_PLATFORM to \"vnc;eglfs\", but the component's Qt has no plug-in for \"vnc\"" },
	{ { "viewer" }, { "QT_QPA_PLATFORM=x11", "QT_QPA_PLATFORM=xcb" }, "environ[0] sets" },  /* getenv's */
};

} // namespace

TEST(Qt_component, a_display_it_cannot_have_or_a_platform_it_has_no_plug_in_for_is_told)
{
	for (Case const &c : cases) {
		C_string_list const argv = list(c.argv), environ = list(c.environ);
		SCOPED_TRACE(c.environ.empty() ? "(no environment)" : c.environ.back());
		expect_finding(qt_component_problems(gui, argv, environ), c.told);
	}
}

TEST(Qt_component, the_hint_names_the_platform_meant)
{
	auto const hint = [] (char const *entry) {
		return qt_component_problems(gui, list({ "viewer" }), list({ entry }))[0].hint; };
	EXPECT_EQ(hint("QT_QPA_PLATFORM=x11"), "Qt names its X11 platform \"xcb\": write xcb");
	EXPECT_EQ(hint("QT_QPA_PLATFORM=X11"), "Qt names its X11 platform \"xcb\": write xcb");
	EXPECT_EQ(hint("QT_QPA_PLATFORM=Wayland"), "did you mean wayland?");
	EXPECT_EQ(hint("QT_QPA_PLATFORM=ofscreen"), "did you mean offscreen?");
	EXPECT_EQ(hint("QT_QPA_PLATFORM=cocoa"), "name one of them, or install the plug-in");
	EXPECT_NE(qt_component_problems(gui, list({ "viewer" }), list({ }))[0].hint.find("--env DISPLAY"),
	          std::string::npos);
}

TEST(Qt_component, nothing_is_told_without_qt_or_without_knowing_its_plug_ins)
{
	EXPECT_TRUE(qt_component_problems({ }, list({ "viewer" }), list({ })).empty());
	Qt_component const unknown { "libQt6Gui.so.6", "", { } };
	EXPECT_TRUE(qt_component_problems(unknown, list({ "viewer" }), list({ "QT_QPA_PLATFORM=x11" })).empty());
	EXPECT_FALSE(qt_component_problems(unknown, list({ "viewer" }), list({ "LANG=C" })).empty());
}
