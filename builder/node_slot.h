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

	/* the texts of the last "key" and "value" attributes */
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
		s.type = node.type_is("arg") ? ARG : node.type_is("env") ? ENV : OTHER;
		if (s.type == OTHER)
			return s;

		node.for_each_attribute([&] (Ombrel::Xml_attribute const &a) {
			if (s.type == ENV && a.name_is("key")) {
				s.keys++;
				s.key = a.value_text();
			} else if (a.name_is("value")) {
				s.values++;
				s.value = a.value_text();
			}
		});
		return s;
	}
};
