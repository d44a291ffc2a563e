#include <ombrel-run/check/markup_walk.h>

using Ombrel::Xml_node;
using Token = Xml_node::Token;

namespace {

	char const *next_markup(char const *p, char const *end)
	{
		while (p < end && *p != '<' && *p != '"' && *p != 0)
			p++;
		return p;
	}

	bool begins_comment(char const *p, char const *end)
	{
		return end - p >= 4 && p[1] == '!' && p[2] == '-' && p[3] == '-';
	}
}


char const *walk_markup(char const *from, char const *end, Markup_visitor &visitor)
{
	/* once an opener finds no closer, none after it can: later openers
	 * fail without a search, which keeps runs of them linear */
	char const *no_closer_from = nullptr;

	char const *p = from;
	for (;;) {
		char const *const run = p;
		p = next_markup(p, end);
		if (p > run)
			visitor.text(run, p);
		if (p == end)
			return end;
		if (*p == 0) {
			visitor.stopped(p);
			return p;
		}

		Token const t(p, (unsigned long)(end - p));
		if (*p == '"') {
			if (t.len() == 0) {
				visitor.stopped(p);
				return p;
			}
			visitor.text(p, p + t.len());
			p += t.len();
			continue;
		}

		if (begins_comment(p, end)) {
			if (!no_closer_from || p < no_closer_from) {
				Xml_node::Comment const comment(t);
				if (comment.valid()) {
					/* the reader resumes inside the closer, at "->", which
					 * holds no markup: it belongs to the comment */
					p = comment.next_token().start() + 2;
					continue;
				}
				no_closer_from = p;
			}
			visitor.unclosed_comment(p);
			p++;
			continue;
		}

		char const *after = nullptr;
		Xml_node::Tag const tag(t, &after);
		if (tag.kind() != Xml_node::Tag::INVALID) {
			if (!visitor.tag(tag, p, after))
				return p;
			p = after;
			continue;
		}
		visitor.not_a_tag(p);
		p++;
	}
}
