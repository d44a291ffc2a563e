/*
 * Expat's callbacks copy the wanted attributes into a State on the stack, and Vectors::of then
 * moves those string pointers into the final block.
 */
#include <vector>

#include <expat.h>

#include <bench/peers.h>

namespace {

	/* a streaming parser: the strings are collected, then laid out */
	struct State
	{
		int depth = 0;
		std::vector<char *> args, envs;
	};

	char const *attribute(char const **atts, char const *name)
	{
		// Names and values alternate up to a null pointer, hence the step of two.
		for (; *atts; atts += 2)
			if (!strcmp(atts[0], name))
				return atts[1];
		return nullptr;
	}

	void XMLCALL start(void *data, char const *name, char const **atts)
	{
		State &s = *(State *)data;
		// The root sees depth 0, its children 1, grandchildren 2. Count before returning, because
		// end() decrements for skipped elements too.
		if (s.depth++ != 1)
			return;
		if (!strcmp(name, "arg")) {
			if (char const *value = attribute(atts, "value"))
				s.args.push_back(Vectors::copy(value, strlen(value)));
		} else if (!strcmp(name, "env")) {
			char const *key = attribute(atts, "key"), *value = attribute(atts, "value");
			if (key && value)
				s.envs.push_back(Vectors::join(key, strlen(key), value, strlen(value)));
		}
	}

	void XMLCALL end(void *data, char const *) { ((State *)data)->depth--; }
}

Vectors build_with_expat(char const *text, size_t len)
{
	State s;
	s.args.reserve(64);
	s.envs.reserve(64);

	XML_Parser parser = XML_ParserCreate(nullptr);
	XML_SetUserData(parser, &s);
	XML_SetElementHandler(parser, start, end);
	XML_Parse(parser, text, (int)len, 1);
	XML_ParserFree(parser);

	return Vectors::of(s.args, s.envs);
}
