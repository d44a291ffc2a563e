#include <ombrel-run/check/slot_string.h>

using Ombrel::Xml_attribute;

namespace {

	void append(String_list &s, Xml_attribute::Value_text t) { s.append({ t.start, t.len }); }

	/* the texts of every 'name' attribute, joined in tag order */
	void append_all(String_list &s, Ombrel::Xml_node const &node, char const *name)
	{
		node.find_attribute(name, [&] (Xml_attribute const &a) { append(s, a.value_text()); });
	}
}


void add_slot_string(String_list &s, Ombrel::Xml_node const &node, Node_slot const &slot)
{
	if (slot.vector() == Node_slot::ARGV)
		append(s, slot.value);  /* the last 'value' wins */
	else if (slot.keys == 1 && slot.values == 1) {
		append(s, slot.key);
		s.append("=");
		append(s, slot.value);
	} else {
		/* several: their texts are joined, the keys first */
		append_all(s, node, "key");
		s.append("=");
		append_all(s, node, "value");
	}

	/* the builder copies by C string rules: the string ends at the first NUL */
	s.end_string();
}
