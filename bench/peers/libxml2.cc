/*
 * Pushes the whole text through libxml2 as one final chunk; the callbacks copy matching attributes
 * into a State, and Vectors::of lays the strings out without building a tree.
 */
#include <cstring>
#include <vector>

#include <libxml/parser.h>

#include <bench/peers.h>

namespace {

	/* SAX2, libxml2's fastest interface that fits: attribute values
	 * arrive as pointer ranges into the parser's buffer */
	struct State
	{
		int depth = 0;
		std::vector<char *> args, envs;
	};

	bool is(xmlChar const *a, char const *b) { return !strcmp((char const *)a, b); }

	void start(void *ctx, xmlChar const *name, xmlChar const *, xmlChar const *, int,
	           xmlChar const **, int nb_attributes, int, xmlChar const **attributes)
	{
		// No user data is given at creation, so libxml2 passes its own parser context and State is
		// reached through _private.
		State &s = *(State *)((xmlParserCtxtPtr)ctx)->_private;
		if (s.depth++ != 1)
			return;

		xmlChar const *key = nullptr, *key_end = nullptr, *value = nullptr, *value_end = nullptr;
		for (int i = 0; i < nb_attributes; i++) {
			// Each attribute takes five pointers: local name, prefix, URI, value start and value
			// end. Attribute 1 therefore begins at index 5.
			xmlChar const **a = attributes + 5 * i;
			if (is(a[0], "key")   && !key)   { key = a[3];   key_end = a[4]; }
			if (is(a[0], "value") && !value) { value = a[3]; value_end = a[4]; }
		}
		if (is(name, "arg") && value)
			s.args.push_back(Vectors::copy((char const *)value, (size_t)(value_end - value)));
		else if (is(name, "env") && key && value)
			s.envs.push_back(Vectors::join((char const *)key, (size_t)(key_end - key),
			                               (char const *)value, (size_t)(value_end - value)));
	}

	void end(void *ctx, xmlChar const *, xmlChar const *, xmlChar const *)
	{
		((State *)((xmlParserCtxtPtr)ctx)->_private)->depth--;
	}
}

Vectors build_with_libxml2(char const *text, size_t len)
{
	State s;
	s.args.reserve(64);
	s.envs.reserve(64);

	xmlSAXHandler sax;
	// Callbacks left null are skipped, so text and comments cost no handler call.
	memset(&sax, 0, sizeof(sax));
	// Without this marker libxml2 would not use the two namespace-aware callbacks.
	sax.initialized    = XML_SAX2_MAGIC;
	sax.startElementNs = start;
	sax.endElementNs   = end;

	xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
	ctx->_private = &s;
	xmlCtxtUseOptions(ctx, XML_PARSE_NONET | XML_PARSE_HUGE);
	xmlParseChunk(ctx, text, (int)len, 1);
	xmlFreeParserCtxt(ctx);

	return Vectors::of(s.args, s.envs);
}
