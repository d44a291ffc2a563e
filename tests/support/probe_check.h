#pragma once

/*
 * The reader's probes must agree with its constructors: at every position
 * of a text, 'Xml_attribute::valid_at' holds exactly when the attribute
 * constructor does not throw, and an element whose tags are valid never
 * throws while one whose tags are invalid always does. And every answer
 * must be the plain reference reader's.
 *
 * With VIREON_CORPUS_OUT set to a directory, each text is also written
 * there, which is how the fuzzers' seed corpus is made from the tables.
 */

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/corpus_out.h>
#include <support/guarded_text.h>
#include <support/reader_comparison.h>

inline void expect_probes_agree(std::string_view text)
{
	using namespace Ombrel;
	using Token = Xml_attribute::Token;

	Guarded_text const g(text);
	save_to_corpus(text);

	EXPECT_EQ(Reader_comparison::compare(g.start(), g.len()), "");

	for (unsigned long i = 0; i <= g.len(); i++) {
		char const   *p    = g.start() + i;
		unsigned long rest = g.len() - i;

		bool attr_throws = false;
		try { Xml_attribute a(Token(p, rest)); (void)a; }
		catch (Xml_attribute::Invalid_syntax const &) { attr_throws = true; }
		EXPECT_EQ(Xml_attribute::valid_at(Token(p, rest)), !attr_throws)
			<< "attribute probe at offset " << i << " of \"" << text << "\"";

		bool node_throws = false;
		try { Xml_node n(p, rest); (void)n; }
		catch (Xml_attribute::Invalid_syntax const &) { node_throws = true; }
		EXPECT_EQ(Xml_node::Tags(p, rest).valid(), !node_throws)
			<< "element probe at offset " << i << " of \"" << text << "\"";
	}
}
