/*
 * Configurations written as another format has them, and bytes that are
 * not what they look like: each check of a name or a text on its own,
 * with the real configurations that must stay untold beside them.
 */

#include <string>

#include <gtest/gtest.h>

#include "expect_finding.h"

#include <ombrel-run/check/built_string.h>
#include <ombrel-run/check/look_alikes.h>
#include <ombrel-run/check/meant_otherwise.h>

TEST(Meant_otherwise, a_namespace_prefix_names_the_element_meant)
{
	EXPECT_EQ(prefixed_sub_node("v:arg"), "arg");
	EXPECT_EQ(prefixed_sub_node("ombrel:env"), "env");
	EXPECT_EQ(prefixed_sub_node("a:b:env"), "env");
	for (char const *name : { "arg", "env", ":arg", "v:args", "v:Arg", "v:", "config" })
		EXPECT_EQ(prefixed_sub_node(name), "") << name;
}

TEST(Meant_otherwise, a_sub_node_as_the_whole_configuration_is_told)
{
	EXPECT_TRUE(sub_node_as_root("env"));
	EXPECT_TRUE(sub_node_as_root("arg"));
	EXPECT_FALSE(sub_node_as_root("config"));
	EXPECT_FALSE(sub_node_as_root("Env"));
}

namespace {

struct Attempt { char const *text; bool element_follows; char const *told; };

Attempt const attempts[] = {
	{ "# ",                    true,  "'#' comments nothing out" },
	{ "#",                     true,  "'#' comments nothing out" },
	{ "// ",                   true,  "'//' comments nothing out" },
	{ "; ",                    true,  "';' comments nothing out" },
	{ "disabled: # ",          true,  "'#' comments nothing out" },
	{ "# ",                    false, "" },      /* a comment follows: nothing is read */
	{ "#1 ",                   true,  "" },
	{ "see issue #",           false, "" },
	{ "start the viewer:\n\t", true,  "" },
	{ "--> ",                  true,  "this '-->' closes no comment" },
	{ "-->",                   false, "this '-->' closes no comment" },
	{ "->",                    false, "" },
	{ "a --> b",               false, "" },
};

} // namespace

TEST(Meant_otherwise, an_attempt_at_a_comment_is_told_as_such)
{
	for (Attempt const &a : attempts) {
		SCOPED_TRACE(a.text);
		expect_finding(comment_attempt(a.text, a.element_follows), a.told);
	}
}

TEST(Meant_otherwise, a_value_written_as_the_elements_text_is_given_as_the_attribute)
{
	EXPECT_EQ(value_as_content("arg", "", " --fullscreen\n").hint,
	          "write the text as the value: <arg value=\"--fullscreen\"/>");
	EXPECT_EQ(value_as_content("arg", "", "--fullscreen").what, "its text \"--fullscreen\" is not read");
	EXPECT_EQ(value_as_content("env", "LANG", "C.UTF-8").hint,
	          "write the text as the value: <env key=\"LANG\" value=\"C.UTF-8\"/>");
	EXPECT_EQ(value_as_content("env", "", "C.UTF-8").what, "");     /* no key to show */
	EXPECT_EQ(value_as_content("arg", "", " \n\t").what, "");
	EXPECT_EQ(value_as_content("arg", "", "<x/>").what, "");
	EXPECT_EQ(value_as_content("arg", "", "say \"hi\"").what, "");   /* no value can hold it */
}

TEST(Meant_otherwise, a_utf16_text_is_known_by_its_mark_or_its_nul_bytes)
{
	using namespace std::string_literals;
	EXPECT_STREQ(utf16_encoding("\xff\xfe<\0"s), "UTF-16LE");
	EXPECT_STREQ(utf16_encoding("\xfe\xff\0<"s), "UTF-16BE");
	EXPECT_STREQ(utf16_encoding("<\0c\0"s), "UTF-16LE");
	EXPECT_STREQ(utf16_encoding("\0<\0c"s), "UTF-16BE");
	EXPECT_STREQ(utf16_encoding("\n\0<\0"s), "UTF-16LE");
	EXPECT_EQ(utf16_encoding("<config/>"), nullptr);
	EXPECT_EQ(utf16_encoding("\xef\xbb\xbf<config/>"), nullptr);
	EXPECT_EQ(utf16_encoding("x\0"s), nullptr);
}

namespace {

struct Utf8_case { std::string bytes; bool valid; char const *kind; };

Utf8_case const utf8_cases[] = {
	{ "plain",                 true,  "ASCII" },
	{ "caf\xc3\xa9",           true,  "two bytes" },
	{ "\xe2\x82\xac",          true,  "three bytes" },
	{ "\xf0\x9f\x98\x80",      true,  "four bytes" },
	{ "\xf4\x8f\xbf\xbf",      true,  "U+10FFFF, the last" },
	{ "\xed\x9f\xbf",          true,  "U+D7FF, below the surrogates" },
	{ "\xee\x80\x80",          true,  "U+E000, above them" },
	{ "\x80",                  false, "a stray continuation byte" },
	{ "a\xbf" "b",             false, "a stray continuation byte inside" },
	{ "\xc0\xaf",              false, "overlong '/' in two bytes" },
	{ "\xc1\xbf",              false, "overlong in two bytes" },
	{ "\xe0\x80\xaf",          false, "overlong in three bytes" },
	{ "\xf0\x80\x80\xaf",      false, "overlong in four bytes" },
	{ "\xed\xa0\x80",          false, "a high surrogate" },
	{ "\xed\xbf\xbf",          false, "a low surrogate" },
	{ "\xf4\x90\x80\x80",      false, "above U+10FFFF" },
	{ "\xf5\x80\x80\x80",      false, "a lead byte never used" },
	{ "\xff",                  false, "0xff" },
	{ "\xe2\x82",              false, "truncated at the end" },
	{ "\xe2\x82x",             false, "truncated inside" },
	{ "\xf0\x9f\x98",          false, "four bytes truncated" },
	{ "\xc3",                  false, "a lead byte alone" },
};

} // namespace

TEST(Utf8, every_kind_of_invalid_sequence_is_found)
{
	for (Utf8_case const &c : utf8_cases)
		EXPECT_EQ(valid_utf8(c.bytes), c.valid) << c.kind;
}

TEST(Look_alikes, every_quote_dash_and_space_look_alike_is_known_and_ascii_is_not)
{
	for (char const *quote : { "\u201c", "\u201d", "\u201e", "\u201f", "\u2018", "\u2019", "\u201a",
	                           "\u201b", "\u00ab", "\u00bb", "\u2039", "\u203a", "\u2032", "\u2033",
	                           "\u00b4", "`", "\uff02", "\uff07" }) {
		Look_alike const *const l = look_alike_at(std::string(quote) + "x");
		ASSERT_NE(l, nullptr) << quote;
		EXPECT_EQ(l->meant, '"') << quote;
		EXPECT_NE(look_alike_at(l->closer), nullptr) << quote;   /* its closer is one too */
	}
	for (char const *dash : { "\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2015", "\u2212" })
		EXPECT_EQ(look_alike_at(dash)->meant, '-') << dash;
	for (char const *space : { "\u00a0", "\u2007", "\u202f", "\u200b", "\u2060", "\ufeff" })
		EXPECT_EQ(look_alike_at(space)->meant, ' ') << space;
	for (char const *plain : { "\"", "'", "-", " ", "a", "\u00e9", "\u20ac", "" })
		EXPECT_EQ(look_alike_at(plain), nullptr) << plain;
}
