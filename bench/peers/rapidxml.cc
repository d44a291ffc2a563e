/*
 * Parses a private copy of the text into a tree whose nodes point into that copy, then counts the
 * matching children, allocates the block and fills it in a second walk.
 */
#include <cstring>
#include <memory>

#include <rapidxml/rapidxml.hpp>

#include <bench/peers.h>

namespace {

	bool named(rapidxml::xml_base<> const *n, char const *name, size_t len)
	{
		// Names in the tree have no NUL behind them, so the length is compared first: "args" has 4
		// characters and fails against 3.
		return n->name_size() == len && !memcmp(n->name(), name, len);
	}
}

Vectors build_with_rapidxml(char const *text, size_t len)
{
	/* RapidXML parses in place: a writable, NUL-terminated copy, made as
	 * its users make it, one allocation and one copy */
	std::unique_ptr<char[]> const buf(new char[len + 1]);
	memcpy(buf.get(), text, len);
	buf[len] = 0;

	rapidxml::xml_document<> doc;
	// Non-destructive parsing writes no terminators into the buffer, so names and values are
	// usable only with their sizes. The buffer must outlive the tree.
	doc.parse<rapidxml::parse_non_destructive | rapidxml::parse_no_data_nodes>(buf.get());
	rapidxml::xml_node<> const *root = doc.first_node();

	auto attr = [] (rapidxml::xml_node<> const *n, char const *name, size_t nl) {
		return n->first_attribute(name, nl); };

	int args = 0, envc = 0;
	for (auto *n = root->first_node(); n; n = n->next_sibling()) {
		if (named(n, "arg", 3) && attr(n, "value", 5)) args++;
		else if (named(n, "env", 3) && attr(n, "key", 3) && attr(n, "value", 5)) envc++;
	}

	Vectors v;
	v.allocate(args, envc);
	int a = 0, e = 0;
	for (auto *n = root->first_node(); n; n = n->next_sibling()) {
		if (named(n, "arg", 3)) {
			if (auto *value = attr(n, "value", 5))
				v.argv[a++] = Vectors::copy(value->value(), value->value_size());
		} else if (named(n, "env", 3)) {
			auto *key = attr(n, "key", 3), *value = attr(n, "value", 5);
			if (key && value)
				v.envp[e++] = Vectors::join(key->value(), key->value_size(),
				                            value->value(), value->value_size());
		}
	}
	return v;
}
