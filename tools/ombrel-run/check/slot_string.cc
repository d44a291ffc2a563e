#include <ombrel-run/check/slot_string.h>

using Ombrel::Xml_attribute;

namespace {

	void append(std::string &s, Xml_attribute::Value_text t) { s.append(t.start, t.len); }

	/* the texts of every 'name' attribute, joined in tag order */
	void append_all(std::string &s, Ombrel::Xml_node const &node, char const *name)
	{
		node.find_attribute(name, [&] (Xml_attribute const &a) { append(s, a.value_text()); });
	}
}


std::string slot_string(Ombrel::Xml_node const &node, Node_slot const &slot)
{
	std::string s;
	if (slot.vector() == Node_slot::ARGV)
		append(s, slot.value);  /* the last 'value' wins */
	else if (slot.keys == 1 && slot.values == 1) {
		append(s, slot.key);
		s += '=';
		append(s, slot.value);
	} else {
		/* several: their texts are joined, the keys first */
		append_all(s, node, "key");
		s += '=';
		append_all(s, node, "value");
	}

	/* the builder copies by C string rules: the string ends at the first NUL */
	size_t const nul = s.find('\0');
	if (nul != std::string::npos)
		s.resize(nul);
	return s;
}
