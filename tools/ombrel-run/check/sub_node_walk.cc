#include <algorithm>
#include <cstring>

#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/meant_otherwise.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/near_miss.h>
#include <ombrel-run/check/sub_node_walk.h>
#include <ombrel-run/check/tag_at.h>

using Ombrel::Xml_node;
using Ombrel::Xml_attribute;

namespace {

	using Tag = Xml_node::Tag;

	std::string joined(Xml_node const &node, char const *name)
	{
		std::string all;
		node.find_attribute(name, [&] (Xml_attribute const &a) {
			Xml_attribute::Value_text const t = a.value_text();
			all.append(t.start, t.len); });
		return all;
	}

	/* whether a direct sub-node of 'node' is a <'type'> */
	bool holds_sub_node(Xml_node const &node, char const *type)
	{
		bool found = false;
		node.visit_sub_nodes([&] (Xml_node const &n) { found |= n.type_is(type); });
		return found;
	}

	/* the attribute of 'node' most likely meant for 'wanted', as a hint, else 'fallback' */
	std::string hint_for(Xml_node const &node, char const *wanted, std::string const &fallback)
	{
		std::string hint = fallback;
		node.for_each_attribute([&] (Xml_attribute const &a) {
			std::string const name(a.name().start(), a.name().len());
			/* 'name' is what other formats call an environment variable's key */
			bool const synonym = !strcmp(wanted, "key") && name == "name";
			if (synonym || near_miss(name, { wanted }))
				hint = "did you mean '" + std::string(wanted) + "' instead of '" + name + "'?";
		});
		return hint;
	}

	/* an element that is neither <arg> nor <env>, whose name is near one */
	void check_other(Warnings &w, std::string_view name, Xml_node const &node, char const *at)
	{
		if (std::string_view const local = prefixed_sub_node(name); !local.empty()) {
			w.warn("namespace-prefix", at, cat({ "<", name, "> takes no slot: the reader knows no namespaces, so its name is '",
			                 name, "', not '", local, "'" }), cat({ "write <", local, "> without the prefix" }));
			return;
		}
		char const *const meant = near_miss(name, { "arg", "env" });
		if (!meant)
			return;

		/* <args><arg .../></args>: the elements meant are inside it */
		if (holds_sub_node(node, meant))
			w.warn("element-name", at, cat({ "<", name, "> takes no slot, nor do the <", meant, "> elements inside it: "
			                 "only direct sub-nodes of <", w.report.root, "> are read" }),
			       cat({ "unwrap them: write each <", meant, "> directly inside <", w.report.root,
			             "> and drop <", name, ">" }));
		else
			w.warn("element-name", at, cat({ "<", name, "> takes no slot: element names compare exactly" }),
			       cat({ "did you mean <", meant, ">?" }));
	}

	/* <arg>--fullscreen</arg>: the value written as the element's text */
	Finding value_in_content(Xml_node const &node, std::string_view name, Node_slot const &slot)
	{
		Tag const &start = node.start_tag();
		if (start.kind() != Tag::START || slot.values > 0)
			return { };
		char const *const from = start.next_token().start(), *const to = node.end_tag().token().start();
		return value_as_content(name, joined(node, "key"), std::string_view(from, (size_t)(to - from)));
	}

	/* why a sub-node takes no slot, and what its attributes show */
	void check_slotless(Warnings &w, std::string_view name, Node_slot const &slot,
	                    Xml_node const &node, char const *at)
	{
		if (slot.type == Node_slot::OTHER) {
			check_other(w, name, node, at);
			return;
		}
		Finding const content = value_in_content(node, name, slot);
		std::string const unread = content.what.empty() ? "" : ": " + content.what;
		if (slot.type == Node_slot::ARG) {
			w.warn("missing-attribute", at, "<arg> has no 'value' attribute and takes no argv slot" + unread,
			       !content.hint.empty() ? content.hint : hint_for(node, "value", "write <arg value=\"...\"/>"));
			return;
		}

		bool const key = slot.keys > 0, value = slot.values > 0;
		std::string hint = !key ? hint_for(node, "key", "") : "";
		std::string const pair = key && !value ? joined(node, "key") : "";
		if (pair.find('=') != std::string::npos)
			hint = cat({ "split it into key and value: <env key=", quoted(pair.substr(0, pair.find('='))),
			             " value=", quoted(pair.substr(pair.find('=') + 1)), "/>" });
		if (!value && hint.empty())
			hint = !content.hint.empty() ? content.hint : hint_for(node, "value", "");
		w.warn("missing-attribute", at, "<env> has " + std::string(why_no_slot(slot)) + " and takes no environ slot" + unread,
		       hint.empty() ? "write <env key=\"...\" value=\"...\"/>" : hint);
	}

	/* what the attributes of a sub-node that takes a slot show */
	void check_slot(Warnings &w, std::string_view name, Node_slot const &slot, Xml_node const &node,
	                char const *at)
	{
		switch (slot.vector()) {
		case Node_slot::ARGV:
			if (slot.values > 1)
				w.warn("repeated-attribute", at, "'value' is given " + std::to_string(slot.values) + " times: the last one wins");
			return;
		case Node_slot::ENVP:
			if (slot.keys > 1 || slot.values > 1)
				w.warn("repeated-attribute", at, std::string(slot.keys > 1 ? "'key'" : "'value'") + " is given "
				           + std::to_string(std::max(slot.keys, slot.values)) + " times: their texts are joined");
			if (slot.keys > 1 || memchr(slot.key.start, '=', slot.key.len)) {
				std::string const key = joined(node, "key");
				if (key.find('=') != std::string::npos)
					w.warn("key-holds-equals", at, "the key " + quoted(key) + " holds '=': the variable is named "
					           + quoted(key.substr(0, key.find('='))),
					       "give the name alone in 'key' and the rest in 'value'");
			}
			return;
		case Node_slot::NONE:
			break;
		}
		check_slotless(w, name, slot, node, at);
	}
}


Root check_root(Warnings &w, Xml_node const &node, char const *text)
{
	Tag const &start = node.start_tag();
	Root const root { node, start.token().start(), start.next_token().start(), start.kind() == Tag::START };

	w.report.root    = name_of(start);
	w.report.root_at = w.locator.at(root.at);
	tell_before_root(w, text, root.at);
	if (sub_node_as_root(w.report.root))
		w.warn("sub-node-as-root", root.at, cat({ "the configuration element is this <", w.report.root, "> itself, so it is "
		                      "no sub-node of one and takes no slot" }),
		       cat({ "put it inside a configuration element: <config><", w.report.root, " .../></config>" }));
	return root;
}


void Sub_node_walk::_visit(Xml_node const &node)
{
	Tag const &start = node.start_tag();
	char const *const at = start.token().start();
	std::string_view const name(start.name().start(), start.name().len());

	/* the slot as the builder takes it: from what the walk told of the tag */
	Node_slot const &slot = _gap.slot_of.slot;
	nodes.add(at, slot);
	check_slot(_w, name, slot, node, at);

	if (start.kind() == Tag::START) {
		Tag const &end = node.end_tag();
		_from = end.next_token().start();
		_last_empty = nullptr;

		/* <arg> and <env> deeper down are never visited */
		tell_nested(_w, std::string(name), at, start.next_token().start(), end.token().start());
	} else
		_last_empty = at;

	visited++;
	_gap.next_stretch();
}


char const *Sub_node_walk::_behind_last()
{
	if (_last_empty) {
		_from = tag_at(_last_empty, _w.end).next_token().start();
		_last_empty = nullptr;
	}
	return _from;
}


void Sub_node_walk::walk(Xml_node const &root)
{
	root.visit_sub_nodes([&] (Xml_node const &node) { _visit(node); }, _gap);
}


/*
 * The walk told what lies in front of the tag it ended at, except in a
 * root without sub-nodes, which it does not walk
 */
char const *Sub_node_walk::_end_of_walk()
{
	char const *const from = _behind_last();
	Xml_node::Walk rest(Xml_node::Token(from, (unsigned long)(_w.end - from)));
	return (_gap.reached_tag() ? rest.next() : rest.next(_gap)).token().start();
}


void Sub_node_walk::check_end(Root const &root, char const *text, unsigned long len, bool place_end)
{
	Check_report &report = _w.report;
	if (!root.has_content) {
		report.walk_end = report.root_at;
		return;
	}

	char const *const stop = _end_of_walk();
	if (stop == root.node.end_tag().token().start()) {
		/* shown only beside the sub-nodes: placed only for them */
		if (place_end)
			report.walk_end = _w.locator.at(stop);
		return;
	}
	report.walk_end = _w.locator.at(stop);

	report.walk_complete = false;
	unsigned long const counted = (unsigned long)Xml_node::Tags(text, len).sub_node_count;
	report.unread = counted > visited ? counted - visited - 1 : 0;
	Element_problem const why = element_problem(text, stop, _w.end, _w.locator);
	_w.warn("walk-ends-early", stop, "the walk over the sub-nodes ends at <" + name_of(tag_at(stop, _w.end))
	        + ">, which is not a well-formed element (at " + place_text(_w.locator.at(why.at)) + ", "
	        + why.message + "): the " + std::to_string(report.unread) + " element"
	        + (report.unread == 1 ? "" : "s") + " after it " + (report.unread == 1 ? "is" : "are")
	        + " not read", why.hint);
}
