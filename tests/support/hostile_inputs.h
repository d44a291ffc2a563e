#pragma once

/*
 * Configuration texts of a given size, one per family of input that could
 * make a reader slower than linear. Deterministic: the same size always
 * gives the same text. The differential test checks the reader on them,
 * bench/hostile_bench measures it.
 */

#include <string>
#include <vector>

namespace Hostile {

	struct Family
	{
		char const *name;
		std::string (*make)(unsigned long size);
	};

	/* 'body' pieces repeated inside a root element until 'size' is reached */
	template <typename PIECE>
	std::string repeated(unsigned long size, PIECE const &piece, char const *tail = "")
	{
		std::string text = "<config>\n";
		for (unsigned long i = 0; text.size() < size; i++)
			text += piece(i);
		return text + tail + "</config>\n";
	}

	inline std::string plain(unsigned long size)
	{
		return repeated(size, [] (unsigned long i) {
			return (i % 2)
				? "  <env key=\"KEY_" + std::to_string(i) + "\" value=\"value " + std::to_string(i) + "\"/>\n"
				: "  <arg value=\"--option-" + std::to_string(i) + "\"/>\n"; });
	}

	/* an unclosed "<!--" before every sibling: no "-->" anywhere */
	inline std::string comment_openers(unsigned long size)
	{
		return repeated(size, [] (unsigned long i) {
			return "  <!-- <arg value=\"" + std::to_string(i) + "\"/>\n"; });
	}

	/* quoted stretches in the character data between siblings */
	inline std::string quotes_in_text(unsigned long size)
	{
		return repeated(size, [] (unsigned long i) {
			return "  <arg value=\"" + std::to_string(i) + "\"/> \"quoted <x/> text\" \"\n"
			       "  <env key=\"K\" value=\"V\"/> \"\n"; });
	}

	/* one sibling holding a subtree nested all the way down */
	inline std::string deep_nesting(unsigned long size)
	{
		unsigned long const depth = size / 8;
		std::string text = "<config>\n  <arg value=\"x\"/>\n  <env key=\"K\" value=\"V\"/>\n  ";
		text.reserve(size + 64);
		for (unsigned long i = 0; i < depth; i++) text += "<n>";
		for (unsigned long i = 0; i < depth; i++) text += "</n>";
		return text + "\n  <arg value=\"y\"/>\n</config>\n";
	}

	/* siblings whose start tags carry hundreds of attributes */
	inline std::string long_attribute_lists(unsigned long size)
	{
		std::string attrs;
		for (int i = 0; i < 500; i++)
			attrs += " a" + std::to_string(i) + "=\"v\"";
		return repeated(size, [&] (unsigned long i) {
			return (i % 2) ? "  <env" + attrs + " key=\"K\" value=\"V\"/>\n"
			               : "  <arg" + attrs + " value=\"x\"/>\n"; });
	}

	/* tags that are not well-formed, passed over as text */
	inline std::string malformed_tags(unsigned long size)
	{
		return repeated(size, [] (unsigned long i) {
			return (i % 16) ? std::string("  <b x=1/> <c \r> </ d> <e f=\"g\"h/>\n")
			                : "  <arg value=\"" + std::to_string(i) + "\"/>\n"; });
	}

	/* a great many tiny siblings, none of them counted */
	inline std::string many_siblings(unsigned long size)
	{
		return repeated(size, [] (unsigned long) { return std::string("<a/>"); },
		                "<arg value=\"last\"/>");
	}

	inline std::vector<Family> const &families()
	{
		static std::vector<Family> const all {
			{ "plain",                plain },
			{ "comment_openers",      comment_openers },
			{ "quotes_in_text",       quotes_in_text },
			{ "deep_nesting",         deep_nesting },
			{ "long_attribute_lists", long_attribute_lists },
			{ "malformed_tags",       malformed_tags },
			{ "many_siblings",        many_siblings },
		};
		return all;
	}
}
