#pragma once

/*
 * Which vector slot a direct sub-node of the configuration takes
 *
 * The count pass sizes the pointer block by this answer and the fill pass
 * writes exactly the slots it grants, so both ask here, as does the
 * launcher's configuration check: they can never disagree.
 */

#include <xml/xml_node.h>

struct Node_slot
{
	enum Type   { ARG, ENV, OTHER };
	enum Vector { NONE, ARGV, ENVP };

	Type     type   = OTHER;
	unsigned keys   = 0;   /* well-formed attributes named "key" */
	unsigned values = 0;   /* well-formed attributes named "value" */

	/* the texts of the last "key" and "value" attributes, meaningful
	 * only where their count is not 0 */
	Ombrel::Xml_attribute::Value_text key { }, value { };

	/*
	 * An <arg> with a "value" takes an argv slot, an <env> with a "key"
	 * and a "value" an environment slot, every other node none. Names
	 * compare exactly; further attributes do not matter.
	 */
	Vector vector() const
	{
		if (type == ARG && values > 0)             return ARGV;
		if (type == ENV && keys > 0 && values > 0) return ENVP;
		return NONE;
	}

	/* one walk over the node's start tag */
	static Node_slot of(Ombrel::Xml_node const &node)
	{
		Node_slot s;
		s.type = _type([&] (char const *type) { return node.type_is(type); });
		if (s.type == OTHER)
			return s;

		node.for_each_attribute([&] (Ombrel::Xml_attribute const &a) {
			s._take(a.name(), a.value_text()); });
		return s;
	}

	/* the same answer, from what the walk that finds the sub-nodes tells */
	struct Observer;

	private:

		/* the type of a node whose name 'is' the one asked or not */
		template <typename IS>
		static Type _type(IS const &is) { return is("arg") ? ARG : is("env") ? ENV : OTHER; }

		/* an attribute of an <arg> or <env> */
		template <typename TOKEN>
		void _take(TOKEN const &name, Ombrel::Xml_attribute::Value_text value)
		{
			if (type == ENV && Ombrel::Xml_scan::query_is("key", name)) {
				keys++;
				key = value;
			} else if (Ombrel::Xml_scan::query_is("value", name)) {
				values++;
				this->value = value;
			}
		}
};


/*
 * The same answer, from what the walk that finds the sub-nodes tells
 * of their start tags (see 'Xml_node::visit_sub_nodes'): 'slot' is
 * the slot of the node that the walk hands out next
 */
struct Node_slot::Observer : Ombrel::Xml_scan::No_tag_observer
{
	Node_slot slot { };

	void name(char const *name, unsigned long len)
	{
		/* the texts count only once their attribute has been met */
		slot.keys = slot.values = 0;
		Ombrel::Xml_attribute::Token const t = Ombrel::Xml_attribute::Token::measured(name, len, len);
		slot.type = _type([&] (char const *type) { return Ombrel::Xml_scan::query_is(type, t); });
	}

	void attribute(Ombrel::Xml_scan::Attribute const &a)
	{
		if (slot.type == OTHER)
			return;
		slot._take(Ombrel::Xml_attribute::Token::measured(a.name, a.name_len, a.name_len),
		           { a.value + 1, a.value_len - 2 });
	}
};
