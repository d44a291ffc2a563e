#pragma once

/*
 * The walk over the configuration's direct sub-nodes, as the builder's
 * walk visits them: each one's place and slot, kept for the report, and
 * the warnings that the sub-nodes and what lies between them draw
 */

#include <string>

#include <xml/xml_node.h>

#include <ombrel-run/check/passed_over.h>
#include <ombrel-run/check/sub_node_list.h>
#include <ombrel-run/check/warnings.h>

/* the configuration element, where the walks over its text begin and end */
struct Root
{
	Ombrel::Xml_node const &node;
	char const             *at;      /* the '<' of its start tag */
	char const             *after;   /* behind its start tag */
	bool                    has_content;   /* not an empty-element tag */

	char const *end() const { return node.end_tag().next_token().start(); }
};

/* the configuration element, and the warnings on what lies in front of it */
Root check_root(Warnings &w, Ombrel::Xml_node const &node, char const *text);

/*
 * What the walk over the sub-nodes tells: what lies between them, and of
 * each start tag the slot it takes, as the builder's walk takes it. Kept
 * out of the walk, which is large: inside it the compiler calls the name
 * comparisons, here it writes them in place.
 */
struct Told : Between_sub_nodes
{
	Node_slot::Observer slot_of { };

	using Between_sub_nodes::Between_sub_nodes;

	__attribute__((noinline)) void name(char const *name, unsigned long len)
	{
		Between_sub_nodes::name(name, len);
		slot_of.name(name, len);
	}

	__attribute__((noinline)) void attribute(Ombrel::Xml_scan::Attribute const &a)
	{
		slot_of.attribute(a);
	}
};

class Sub_node_walk
{
	private:

		Warnings &_w;
		Told      _gap;

		/* behind the last sub-node visited, or when that is an empty
		 * element, '_last_empty', its tag, whose end is found only when
		 * asked for */
		char const *_from;
		char const *_last_empty = nullptr;

		void _visit(Ombrel::Xml_node const &node);

		char const *_behind_last();

		/* the tag after the last sub-node, at which the walk ended */
		char const *_end_of_walk();

	public:

		Sub_node_list nodes;
		unsigned long visited = 0;

		Sub_node_walk(Warnings &w, Root const &root, char const *text, unsigned long len)
		: _w(w), _gap(w, w.report.root), _from(root.after), nodes(text, len) { }

		void walk(Ombrel::Xml_node const &root);

		/* where the walk ended, told when early: at the root's end tag, or
		 * at a broken element */
		void check_end(Root const &root, char const *text, unsigned long len, bool place_end);
};
