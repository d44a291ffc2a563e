#pragma once

/*
 * The kinds of warning, each named in its message as GCC names its own
 * ("[-Wshell-expansion]"), in the text and in JSON, and accepted by name
 * with --accept, so that a project keeps --strict and one deliberate
 * exception
 */

#include <string_view>

struct Warning_kind
{
	char const *name;
	char const *what;   /* for --help */
};

inline constexpr Warning_kind warning_kinds[] = {
	{ "text-passed-over",      "text before, inside or after the configuration" },
	{ "not-a-tag",             "a '<' the reader does not read as a tag" },
	{ "unclosed-comment",      "a '<!--' never closed" },
	{ "comment-attempt",       "'#' or a comment inside a comment, which comment nothing out" },
	{ "after-root",            "a second element or an end tag after the configuration" },
	{ "nested-sub-node",       "<arg> or <env> inside another element" },
	{ "walk-ends-early",       "a broken element, after which nothing is read" },
	{ "encoding",              "an XML declaration naming an encoding other than UTF-8" },
	{ "not-utf8",              "strings that are not UTF-8" },
	{ "element-name",          "a misspelt or miscased element, or a wrapper around <arg>" },
	{ "namespace-prefix",      "a prefixed element such as <v:arg>" },
	{ "sub-node-as-root",      "a lone <arg> or <env> as the whole configuration" },
	{ "missing-attribute",     "an <arg> or <env> without the attributes it needs" },
	{ "repeated-attribute",    "an attribute given twice" },
	{ "key-holds-equals",      "a key holding '='" },
	{ "empty-key",             "an environment entry with an empty key" },
	{ "key-set-again",         "an environment key set twice" },
	{ "entity-reference",      "&amp; and the like, which arrive as written" },
	{ "whitespace",            "whitespace around a value or in a key" },
	{ "shell-expansion",       "$NAME, $@, ~ and the like, which nothing expands" },
	{ "field-code",            "desktop-file field codes, systemd specifiers, Windows variables" },
	{ "quotes-kept",           "single quotes kept around a value" },
	{ "backslash-escape",      "a shell's backslash escape" },
	{ "option-and-value",      "an option and its value in one <arg>" },
	{ "look-alike",            "a dash or space that is not ASCII's" },
	{ "program-name",          "an option as argv[0], the program's name" },
	{ "loader-variable",       "LD_ variables, which never act on the component" },
	{ "code-loading-variable", "variables that load code, in a run with rights its user lacks" },
	{ "qt-variable",           "a Qt variable misspelt or in a syntax Qt does not read" },
	{ "qt-display",            "Qt's GUI module with no display in the environment" },
	{ "qt-platform",           "a QT_QPA_PLATFORM no plug-in of the component's Qt provides" },
	{ "isolated-qt",           "a GUI component isolated with none of its Qt's plug-ins in view" },
};

inline bool is_warning_kind(std::string_view name)
{
	for (Warning_kind const &k : warning_kinds)
		if (name == k.name)
			return true;
	return false;
}
