#pragma once

/*
 * A stretch of configuration text walked the way the reader passes over
 * it between elements: from one '<', '"' or NUL to the next, complete
 * comments and quoted strings passed over whole, each '<' recognised as
 * a tag with the reader's own Tag and Comment. Where the reader sees
 * nothing, this walk tells the checker what was there.
 */

#include <xml/xml_node.h>

struct Markup_visitor
{
	using Tag = Ombrel::Xml_node::Tag;

	/* a run of text outside markup, [from, to), quoted strings included */
	virtual void text(char const * /* from */, char const * /* to */) { }

	/* a "<!--" without "-->" behind it: the reader reads on as markup */
	virtual void unclosed_comment(char const * /* at */) { }

	/* a '<' at which no tag begins: the reader passes over it as text */
	virtual void not_a_tag(char const * /* at */) { }

	/* a start, end or empty-element tag; false ends the walk there */
	virtual bool tag(Tag const &, char const * /* at */, char const * /* after */) { return true; }

	/* the walk met a NUL or a double quote that is never closed */
	virtual void stopped(char const * /* at */) { }

	virtual ~Markup_visitor() = default;
};

/* walks [from, end); returns where it stopped: 'end', or the tag, NUL
 * or quote at which it stopped */
char const *walk_markup(char const *from, char const *end, Markup_visitor &visitor);

/*
 * The first byte of [from, to) that is more than whitespace, or null.
 * A CR counts as whitespace here: only inside a tag does it change
 * anything.
 */
inline char const *first_text(char const *from, char const *to)
{
	for (char const *p = from; p < to; p++)
		if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
			return p;
	return nullptr;
}
