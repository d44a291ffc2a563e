/*
 * What a value shows of a shell, a desktop file, a systemd unit, Windows
 * or an editor, one value at a time: what is told and, as much, what a
 * real configuration holds that must stay untold.
 */

#include <string>

#include <gtest/gtest.h>

#include "expect_finding.h"

#include <ombrel-run/check/command_line_habits.h>

namespace {

struct Case
{
	char const *value;
	bool        environment;
	char const *told;   /* the beginning of the one message, or "" for none */
};

Case const cases[] = {
	/* shells */
	{ "$HOME/bin",                 false, "no shell expansion: the value arrives as written, $HOME included" },
	{ "${XDG_DATA_HOME}/app",      true,  "no shell expansion: the value arrives as written, ${XDG_DATA_HOME}" },
	{ "--dir=$HOME",               false, "no shell expansion: the value arrives as written, $HOME" },
	{ "$@",                        false, "no shell expansion: the value arrives as written, $@" },
	{ "\"$*\"",                    false, "no shell expansion: the value arrives as written, $*" },
	{ "~/notes",                   false, "no shell expansion: the value arrives as written, ~" },
	{ "/usr/bin:~/bin",            true,  "no shell expansion: the value arrives as written, ~" },
	{ "c0rrect$horse",             false, "" },
	{ "$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW", true, "" },
	{ "costs $5",                  false, "" },
	{ "a~b",                       false, "" },
	{ "--name='Ada'",              false, "its single quotes arrive" },
	{ "'quoted'",                  true,  "its single quotes arrive" },
	{ "don't",                     false, "" },
	{ "it's 'here'",               false, "" },
	{ "'",                         false, "" },
	{ "My\\ Documents",            false, "the backslash of \"\\\\ \"" },
	{ "\\$HOME",                   false, "the backslash of \"\\\\$\"" },  /* no expansion meant */
	{ "C:\\Users\\me",             false, "" },
	{ "a\\.b",                     false, "" },
	/* desktop files, systemd units, Windows */
	{ "%U",                        false, "a desktop file's field code, %U" },
	{ "viewer %f",                 false, "a desktop file's field code, %f" },
	{ "%h/.config",                false, "a systemd unit's specifier, %h" },
	{ "--runtime=%t/app.sock",     false, "a systemd unit's specifier, %t" },
	{ "%LOCALAPPDATA%\\app",       true,  "a Windows variable, %LOCALAPPDATA%" },
	{ "%ProgramFiles(x86)%",       true,  "a Windows variable, %ProgramFiles(x86)%" },
	{ "50%",                       false, "" },
	{ "a%20b",                     false, "" },
	{ "100%u",                     false, "" },
	{ "--format=%s",               false, "" },
	{ "%d items",                  false, "" },
	/* an option and its value */
	{ "-platform offscreen",       false, "an option and its value in one <arg>" },
	{ "--geometry 800x600",        false, "an option and its value in one <arg>" },
	{ "-platform offscreen",       true,  "" },
	{ "--title=a b",               false, "" },
	{ "-v -q",                     false, "" },
	{ "hello world",               false, "" },
	/* look-alikes */
	{ "\u2013fullscreen",          false, "it begins with an en dash (U+2013)" },
	{ "\u2014\u2014verbose",       false, "it begins with an em dash (U+2014)" },
	{ "\u2212v",                   false, "it begins with a minus sign (U+2212)" },
	{ "\u2013",                    true,  "" },
	{ "C.UTF-8\u00a0",             true,  "the value holds a no-break space (U+00A0) at its end" },
	{ "\u00a0x",                   false, "the value holds a no-break space (U+00A0) at its beginning" },
	{ "Nombre\u00a0: 3",           false, "" },
	{ "a\u200bb",                  false, "the value holds a zero-width space (U+200B)," },
	{ "x\u202f",                   false, "the value holds a narrow no-break space (U+202F) at its end" },
	{ "caf\u00e9",                 false, "" },
};

} // namespace

TEST(Command_line_habits, each_is_told_once_and_real_values_are_not)
{
	for (Case const &c : cases) {
		SCOPED_TRACE(c.value);
		expect_finding(command_line_habits({ c.value, c.environment, "K" }), c.told);
	}
}

TEST(Command_line_habits, an_option_as_the_program_name_is_told)
{
	for (char const *option : { "--fullscreen", "-platform", "-v" })
		EXPECT_NE(program_name_problem(option), "") << option;
	for (char const *name : { "viewer", "-", "", "/usr/bin/viewer", "my-app" })
		EXPECT_EQ(program_name_problem(name), "") << name;
}
