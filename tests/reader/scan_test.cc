/*
 * The markup, closing-quote and comment-closer scans against their
 * definitions, with what they stop at placed at every position of texts
 * up to well past the 16- and 64-byte blocks their vector parts read,
 * the text's end on a guard page
 */

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <reference/xml/xml_attribute.h>
#include <xml/scan.h>

#include <support/guarded_text.h>

namespace {

using namespace Ombrel;

/* the first '<', '"' or NUL, as its definition reads */
char const *first_markup(char const *p, char const *end)
{
	return std::find_if(p, end, [] (char c) { return c == '<' || c == '"' || c == 0; });
}

/* the length of the quoted string at 'p', as the plain reference reader measures it */
unsigned long reference_quoted_len(char const *p, char const *end)
{
	return Reference::Xml_attribute::Token(p, (unsigned long)(end - p)).len();
}

/* 'len' bytes of filler that stops no scan, with 'stop' at 'at' (none when 'at' is len) */
std::string text_with(unsigned long len, unsigned long at, char stop, char first = 'x')
{
	std::string t(len, 'a');
	if (len)
		t[0] = first;
	if (at < len)
		t[at] = stop;
	return t;
}

unsigned long const MAX_LEN = 160;

/* the first "-->", as its definition reads, or null */
char const *first_comment_closer(char const *p, char const *end)
{
	static constexpr char closer[] = "-->";
	char const *const found = std::search(p, end, closer, closer + 3);
	return found == end ? nullptr : found;
}

/* the length of the identifier at 'p', as the character classes define it */
unsigned long plain_identifier_len(char const *p, char const *end)
{
	char const *q = p + 1;
	while (q < end && Xml_char::identifier_char((unsigned char)*q, 1))
		q++;
	return (unsigned long)(q - p);
}

} // namespace

TEST(Scan, find_markup_stops_where_its_loop_stops)
{
	for (char const stop : { '<', '"', '\0' })
		for (unsigned long len = 0; len <= MAX_LEN; len++)
			for (unsigned long at = 0; at <= len; at++) {
				Guarded_text const g(text_with(len, at, stop));
				char const *const end = g.start() + len;
				ASSERT_EQ(Xml_scan::find_markup(g.start(), end), first_markup(g.start(), end))
					<< "stop " << int(stop) << " at " << at << " of " << len;
			}
}

TEST(Scan, quoted_len_stops_where_its_loop_stops)
{
	/* a closing quote, a NUL that ends the text, a NUL right before the closing quote */
	for (std::string const &stop : { std::string("\""), std::string(1, '\0'), std::string("\0\"", 2) })
		for (unsigned long len = 1; len <= MAX_LEN; len++)
			for (unsigned long at = 1; at <= len; at++) {
				std::string text = text_with(len, len, 0, '"');
				text.replace(at, std::min(stop.size(), len - at), stop.substr(0, len - at));
				Guarded_text const g(text);
				char const *const end = g.start() + len;
				ASSERT_EQ(Xml_scan::quoted_len(g.start(), end), reference_quoted_len(g.start(), end))
					<< "stop " << int(stop[0]) << " at " << at << " of " << len;
			}
}

TEST(Scan, find_comment_closer_stops_where_its_loop_stops)
{
	/* the closer; dashes and '>' that make none, and NULs, which do not stop it */
	for (std::string const &piece : { std::string("-->"), std::string("---->"), std::string("- ->-->"),
	                                  std::string("--"), std::string("->"), std::string("-\0-->", 5) })
		for (unsigned long len = 0; len <= MAX_LEN; len++)
			for (unsigned long at = 0; at <= len; at++) {
				std::string text = text_with(len, len, 0);
				text.replace(at, std::min(piece.size(), len - at), piece.substr(0, len - at));
				Guarded_text const g(text);
				char const *const end = g.start() + len;
				ASSERT_EQ(Xml_scan::find_comment_closer(g.start(), end), first_comment_closer(g.start(), end))
					<< "\"" << piece << "\" at " << at << " of " << len;
			}
}

TEST(Scan, identifier_len_stops_at_every_character_that_cannot_follow)
{
	for (unsigned c = 0; c < 256; c++)
		for (unsigned long len = 1; len <= 40; len++)
			for (unsigned long at = 1; at <= len; at++) {
				Guarded_text const g(text_with(len, at, (char)c));
				char const *const end = g.start() + len;
				ASSERT_EQ(Xml_scan::identifier_len(g.start(), end), plain_identifier_len(g.start(), end))
					<< "character " << c << " at " << at << " of " << len;
			}
}
