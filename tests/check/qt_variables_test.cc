/*
 * Qt's own variables: a value Qt cannot read in its syntax, or a name it
 * never reads, is told; what real applications set stays untold.
 */

#include <string>

#include <gtest/gtest.h>

#include "expect_finding.h"

#include <ombrel-run/check/qt_variables.h>

namespace {

struct Case { char const *key, *value, *told; };

Case const cases[] = {
	{ "QT_SCALE_FACTOR",         "1,5",                          "Qt reads QT_SCALE_FACTOR as a number" },
	{ "QT_SCALE_FACTOR",         "big",                          "Qt reads QT_SCALE_FACTOR as a number" },
	{ "QT_SCALE_FACTOR",         "",                             "Qt reads QT_SCALE_FACTOR as a number" },
	{ "QT_SCALE_FACTOR",         "1.5",                          "" },
	{ "QT_SCALE_FACTOR",         "2",                            "" },
	{ "QT_SCALE_FACTOR",         ".75",                          "" },
	{ "QT_SCREEN_SCALE_FACTORS", "1,5;2",                        "Qt reads QT_SCREEN_SCALE_FACTORS as factors" },
	{ "QT_SCREEN_SCALE_FACTORS", "HDMI-1=1.5;eDP-1=2",           "" },
	{ "QT_SCREEN_SCALE_FACTORS", "1.5;2;",                       "" },
	{ "QT_LOGGING_RULES",        "qt.qpa.*=true,qt.core.*=false", "Qt reads QT_LOGGING_RULES as rules separated by ';'" },
	{ "QT_LOGGING_RULES",        "qt.qpa.*=1",                   "Qt reads QT_LOGGING_RULES as rules CATEGORY=true" },
	{ "QT_LOGGING_RULES",        "qt.qpa.*",                     "Qt reads QT_LOGGING_RULES as rules CATEGORY=true" },
	{ "QT_LOGGING_RULES",        "qt.qpa.*=true;qt.core.*=false", "" },
	{ "QT_LOGGING_RULES",        " *.debug = false ; ",          "" },
	{ "QT_LOGGING_RULES",        "a=true\nb=false",              "" },
	{ "QT_DEBUG_PLUGINS",        "true",                         "Qt reads QT_DEBUG_PLUGINS as a number, or only whether" },
	{ "QT_FATAL_WARNINGS",       "no",                           "Qt reads QT_FATAL_WARNINGS as a number, or only whether" },
	{ "QT_DEBUG_PLUGINS",        "1",                            "" },
	{ "QT_ENABLE_HIGHDPI_SCALING", "0",                          "" },
	{ "QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough",          "" },
	{ "QT_SCALE_FACTOR_ROUNDING_POLICY", "round",                "" },
	{ "QT_SCALE_FACTOR_ROUNDING_POLICY", "Nearest",              "Qt reads QT_SCALE_FACTOR_ROUNDING_POLICY as one of" },
	{ "QT_PLUGIN_PATH",          "/opt/a;/opt/b",                "Qt reads QT_PLUGIN_PATH as directories separated by ':'" },
	{ "QT_PLUGIN_PATH",          "/opt/a:/opt/b",                "" },
	{ "QT_QPA_PLATFROM",         "offscreen",                    "Qt has no variable named \"QT_QPA_PLATFROM\", so nothing reads it" },
	{ "QT_QPA_PLATFORMS",        "offscreen",                    "Qt has no variable named \"QT_QPA_PLATFORMS\", so nothing reads it" },
	{ "QT_SCALEFACTOR",          "2",                            "Qt has no variable named \"QT_SCALEFACTOR\", so nothing reads it" },
	{ "QML2_IMPORT_PAHT",        "/opt/qml",                     "Qt has no variable named \"QML2_IMPORT_PAHT\", so nothing reads it" },
	{ "qt_qpa_platform",         "offscreen",                    "Qt reads QT_QPA_PLATFORM in capitals" },
	{ "Qt_Scale_Factor",         "2",                            "Qt reads QT_SCALE_FACTOR in capitals" },
	{ "QT_QPA_PLATFORM",         "wayland;xcb",                  "" },
	{ "QT_MESSAGE_PATTERN",      "%{type}: %{message}",          "" },
	{ "QT_QPA_EGLFS_WIDTH",      "800",                          "" },   /* Qt's, not in the table: untold */
	{ "QT_VERSION",              "6",                            "" },
	{ "QTDIR",                   "/opt/qt",                      "" },
	{ "QUEUE",                   "x",                            "" },
	{ "LANG",                    "C.UTF-8",                      "" },
};

} // namespace

TEST(Qt_variables, a_value_qt_cannot_read_or_a_name_it_never_reads_is_told)
{
	for (Case const &c : cases) {
		SCOPED_TRACE(std::string(c.key) + "=" + c.value);
		expect_finding(qt_variable_problem(c.key, c.value), c.told);
	}
}

TEST(Qt_variables, the_hint_gives_what_was_meant)
{
	EXPECT_EQ(qt_variable_problem("QT_SCALE_FACTOR", "1,5").hint, "write 1.5");
	EXPECT_EQ(qt_variable_problem("QT_QPA_PLATFROM", "xcb").hint, "did you mean QT_QPA_PLATFORM?");
	EXPECT_EQ(qt_variable_problem("QML2_IMPORT_PAHT", "/q").hint, "did you mean QML2_IMPORT_PATH?");
}

TEST(Qt_variables, every_platform_of_a_list_is_named)
{
	std::string names;
	for_each_qt_platform("wayland;xcb:nograb;;offscreen", [&] (std::string_view n) { names += std::string(n) + "|"; });
	EXPECT_EQ(names, "wayland|xcb|offscreen|");
}
