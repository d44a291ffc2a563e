#pragma once

/*
 * Holds every answer of the reader against the plain reference reader
 * over one text: tokens, attributes, tags, comments and element
 * structure at the first positions of the text, then navigation and
 * queries on the elements reachable from its root, a bounded number.
 * Returns an empty string when all agree, otherwise the first difference.
 */

#include <string>
#include <vector>

#include <reference/xml/xml_node.h>
#include <xml/xml_node.h>

namespace Reader_comparison {

	struct Limits
	{
		unsigned long positions = 512;  /* positions probed one by one */
		unsigned long nodes     = 256;  /* elements queried */
	};

	struct Run_capture : Ombrel::Output
	{
		char const   *start = nullptr;
		unsigned long len   = 0;
		int           calls = 0;

		void out_string(char const *s, unsigned long n) override { start = s; len = n; calls++; }
	};

	template <typename TOKEN>
	std::string describe(TOKEN const &t, char const *text)
	{
		return "@" + std::to_string(t.start() ? t.start() - text : -1)
		     + "/" + std::to_string(t.len()) + "/" + std::to_string(t.max_len());
	}

	template <typename TAG>
	std::string describe_tag(TAG const &t, char const *text)
	{
		return std::to_string(t.kind()) + " " + describe(t.token(), text)
		     + " name " + describe(t.name(), text);
	}

	template <typename TAGS>
	std::string describe_tags(TAGS const &t, char const *text)
	{
		return std::to_string(t.valid()) + " n=" + std::to_string(t.sub_node_count)
		     + " start " + describe_tag(t.start_tag, text)
		     + " end " + describe_tag(t.end_tag, text);
	}

	/* what each reader says at one position, as text */
	template <typename NODE, typename ATTR>
	std::string at_position(char const *text, unsigned long len, unsigned long i)
	{
		using Token = typename NODE::Token;
		Token const t(text + i, len - i);

		std::string s = "token " + describe(t, text) + " kind " + std::to_string(t.type())
		              + " next " + describe(t.next(), text)
		              + " attr " + std::to_string(ATTR::valid_at(t));

		typename NODE::Tag const tag(t);
		s += " tag " + describe_tag(tag, text);
		if (tag.kind() != NODE::Tag::INVALID)
			s += " after " + describe(tag.next_token(), text);

		typename NODE::Comment const comment(t);
		s += " comment " + std::to_string(comment.valid()) + " " + describe(comment.next_token(), text);
		s += " skip " + describe(NODE::find_tag(t), text);
		s += " tags " + describe_tags(typename NODE::Tags(text + i, len - i), text);
		return s;
	}

	/* what each reader says about the element at 'base', and where its
	 * sub-nodes and next sibling are */
	template <typename NODE, typename ATTR>
	std::string on_node(char const *text, unsigned long len, char const *base,
	                    std::vector<char const *> *subs, char const **next)
	{
		NODE const n(base, len - (unsigned long)(base - text));
		std::string s;

		Run_capture out;
		n.print_text(out);
		s += "text @" + std::to_string(out.start - text) + "/" + std::to_string(out.len)
		   + " calls " + std::to_string(out.calls);

		std::vector<std::string> names { "arg", "env", "config", "value", "key", "" };
		typename NODE::Tags const tags(base, len - (unsigned long)(base - text));
		names.emplace_back(tags.start_tag.name().start(), tags.start_tag.name().len());

		/* the names of the start tag's attributes, as found by walking it */
		n.find_attribute(nullptr, [&] (ATTR const &) { s += " null-name-match"; });
		for (typename NODE::Token t = tags.start_tag.name().next(); ATTR::valid_at(t); ) {
			ATTR const a(t);
			names.emplace_back(a.name().start(), a.name().len());
			t = a.next_token();
		}

		s += " has " + std::to_string(n.has_attribute());

		/* 'last' with a type passes over siblings, so it is asked for a few */
		for (char const *type : { "arg", "env" })
			s += " last " + std::string(type) + " " + std::to_string(n.last(type));
		s += " last own " + std::to_string(n.last(names[6].c_str()));

		for (std::string const &name : names) {
			s += " [" + name + "] type " + std::to_string(n.type_is(name.c_str()))
			   + " has " + std::to_string(n.has_attribute(name.c_str()));
			n.find_attribute(name.c_str(), [&] (ATTR const &a) {
				auto const v = a.value_text();
				s += " v@" + std::to_string(v.start - text) + "/" + std::to_string(v.len)
				   + " n" + describe(a.name(), text) + " =" + describe(a.value(), text);
			});
		}
		s += " last " + std::to_string(n.last());

		try {
			NODE const sibling = n.next();
			Run_capture sib;
			sibling.print_text(sib);
			s += " next @" + std::to_string(sib.start - text);
			if (next) *next = sib.start;
		}
		catch (typename NODE::Nonexistent_sub_node const &) { s += " no next"; }

		s += " subs";
		n.visit_sub_nodes([&] (NODE const &sub) {
			Run_capture c;
			sub.print_text(c);
			s += " @" + std::to_string(c.start - text) + "/" + std::to_string(c.len);
			if (subs) subs->push_back(c.start);
		});

		s += " onward";
		n.visit_self_and_following_siblings([&] (NODE const &sibling) {
			Run_capture c;
			sibling.print_text(c);
			s += " @" + std::to_string(c.start - text) + "/" + std::to_string(c.len);
		});
		return s;
	}

	inline std::string compare(char const *text, unsigned long len, Limits limits = { })
	{
		using P  = Ombrel::Xml_node;
		using PA = Ombrel::Xml_attribute;
		using R  = Reference::Xml_node;
		using RA = Reference::Xml_attribute;

		for (unsigned long i = 0; i <= len && i < limits.positions; i++) {
			std::string const p = at_position<P, PA>(text, len, i);
			std::string const r = at_position<R, RA>(text, len, i);
			if (p != r)
				return "at offset " + std::to_string(i) + ":\n  reader    " + p + "\n  reference " + r;
		}

		/* elements reachable from the root, breadth first */
		std::vector<char const *> work { text };
		for (unsigned long k = 0; k < work.size() && k < limits.nodes; k++) {
			char const *base = work[k];
			unsigned long const rest = len - (unsigned long)(base - text);

			bool const p_valid = P::Tags(base, rest).valid();
			bool const r_valid = R::Tags(base, rest).valid();
			if (p_valid != r_valid)
				return "validity differs at offset " + std::to_string(base - text);
			if (!p_valid)
				continue;

			std::vector<char const *> subs;
			char const *next = nullptr;
			std::string const p = on_node<P, PA>(text, len, base, &subs, &next);
			std::string const r = on_node<R, RA>(text, len, base, nullptr, nullptr);
			if (p != r)
				return "element at offset " + std::to_string(base - text)
				     + ":\n  reader    " + p + "\n  reference " + r;

			work.insert(work.end(), subs.begin(), subs.end());
			if (next && k == 0)
				work.push_back(next);
		}
		return "";
	}
}
