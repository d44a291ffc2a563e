/*
 * Builds a tree and walks the root's child elements twice, counting before copying so that the
 * block has its exact size.
 */
#include <tinyxml2.h>

#include <bench/peers.h>

Vectors build_with_tinyxml2(char const *text, size_t len)
{
	// With false, entities stay as written: "&amp;" remains five characters.
	tinyxml2::XMLDocument doc(false, tinyxml2::PRESERVE_WHITESPACE);
	doc.Parse(text, len);
	tinyxml2::XMLElement const *root = doc.RootElement();

	int args = 0, envc = 0;
	for (auto *n = root->FirstChildElement(); n; n = n->NextSiblingElement()) {
		if (!strcmp(n->Name(), "arg") && n->Attribute("value")) args++;
		else if (!strcmp(n->Name(), "env") && n->Attribute("key") && n->Attribute("value")) envc++;
	}

	Vectors v;
	// For 2 arguments and 1 entry the block has 5 pointers, with nulls at 2 and 4.
	v.allocate(args, envc);
	int a = 0, e = 0;
	for (auto *n = root->FirstChildElement(); n; n = n->NextSiblingElement()) {
		if (!strcmp(n->Name(), "arg")) {
			if (char const *value = n->Attribute("value"))
				v.argv[a++] = Vectors::copy(value, strlen(value));
		} else if (!strcmp(n->Name(), "env")) {
			char const *key = n->Attribute("key"), *value = n->Attribute("value");
			if (key && value)
				v.envp[e++] = Vectors::join(key, strlen(key), value, strlen(value));
		}
	}
	return v;
}
