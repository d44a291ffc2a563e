/*
 * Parses into a tree, then walks the root's children twice, first to count and then to copy, since
 * the block is allocated once at its exact size.
 */
#include <pugixml.hpp>

#include <bench/peers.h>

Vectors build_with_pugixml(char const *text, size_t len)
{
	pugi::xml_document doc;
	doc.load_buffer(text, len, pugi::parse_minimal);
	pugi::xml_node const root = doc.document_element();

	int args = 0, envc = 0;
	for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
		// This test must accept the same nodes as the copying loop, or entries would overrun their
		// section or leave slots unset.
		if (!strcmp(n.name(), "arg") && n.attribute("value")) args++;
		else if (!strcmp(n.name(), "env") && n.attribute("key") && n.attribute("value")) envc++;
	}

	Vectors v;
	v.allocate(args, envc);
	int a = 0, e = 0;
	for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
		if (!strcmp(n.name(), "arg")) {
			if (pugi::xml_attribute value = n.attribute("value")) {
				char const *s = value.value();
				v.argv[a++] = Vectors::copy(s, strlen(s));
			}
		} else if (!strcmp(n.name(), "env")) {
			pugi::xml_attribute key = n.attribute("key"), value = n.attribute("value");
			if (key && value)
				v.envp[e++] = Vectors::join(key.value(), strlen(key.value()),
				                            value.value(), strlen(value.value()));
		}
	}
	return v;
}
