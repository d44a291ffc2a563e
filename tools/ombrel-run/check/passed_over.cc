#include <algorithm>
#include <cstring>

#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/markup_walk.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/passed_over.h>
#include <ombrel-run/check/tag_problem.h>

using Ombrel::Xml_node;

namespace {

	using Tag = Xml_node::Tag;

	std::string name_of(Tag const &tag)
	{
		return std::string(tag.name().start(), tag.name().len());
	}

	/*
	 * Text told once per stretch; the characters of a broken tag or of a
	 * declaration, which have their own message, are not text
	 */
	struct Text_teller
	{
		char const *quiet_until = nullptr;
		bool        told = false;

		/* where text worth telling begins in [from, to), or null */
		char const *text(char const *from, char const *to)
		{
			if (told)
				return nullptr;
			char const *at = first_text(std::max(from, std::min(quiet_until ? quiet_until : from, to)), to);
			told = at != nullptr;
			return at;
		}

		/* the markup at 'at' runs to its first '>' */
		void markup_at(char const *at, char const *end)
		{
			/* still inside the last one: its '>' was searched already */
			if (quiet_until && at < quiet_until)
				return;
			char const *close = (char const *)memchr(at, '>', (size_t)(end - at));
			quiet_until = close ? close + 1 : end;
		}

		/* the words of an unclosed comment run to the next '<' */
		void unclosed_comment_at(char const *at, char const *end)
		{
			char const *next = (char const *)memchr(at + 1, '<', (size_t)(end - at - 1));
			quiet_until = next ? next : end;
		}
	};


	/* in front of the root element: declarations, comments, whitespace */
	struct Before_root : Markup_visitor
	{
		Warnings   &c;
		std::string root;
		char const *root_at;
		std::string root_place;   /* told in every message: placed once */
		Text_teller teller { };

		Before_root(Warnings &c, char const *root_at)
		: c(c), root(name_of(Tag(Xml_node::Token(root_at, (unsigned long)(c.end - root_at))))),
		  root_at(root_at), root_place(place_text(c.locator.at(root_at))) { }

		void text(char const *from, char const *to) override
		{
			if (char const *at = teller.text(from, to))
				c.warn(at, "text before the root element <" + root + "> is passed over");
		}

		void unclosed_comment(char const *at) override
		{
			c.unclosed_comment(at);
			teller.unclosed_comment_at(at, root_at);
		}

		void not_a_tag(char const *at) override
		{
			teller.markup_at(at, root_at);
			if (at + 1 < c.end && (at[1] == '?' || at[1] == '!'))
				return;  /* declarations belong in front of the root */
			c.not_a_tag(at, "and <" + root + "> at " + root_place
			                + " becomes the configuration");
		}
	};


	/* between the configuration's sub-nodes */
	struct Between_sub_nodes : Markup_visitor
	{
		Warnings          &c;
		std::string const &root;
		char const        *found = nullptr;  /* the tag the walk stopped at */
		Text_teller        teller { };

		Between_sub_nodes(Warnings &c, std::string const &root) : c(c), root(root) { }

		void text(char const *from, char const *to) override
		{
			if (char const *at = teller.text(from, to))
				c.warn(at, "text inside <" + root + "> is passed over: only <arg> and <env> "
				           "elements are read");
		}

		void unclosed_comment(char const *at) override
		{
			c.unclosed_comment(at);
			teller.unclosed_comment_at(at, c.end);
		}

		void not_a_tag(char const *at) override
		{
			teller.markup_at(at, c.end);
			c.not_a_tag(at, "so it is passed over");
		}

		bool tag(Tag const &, char const *at, char const *) override
		{
			found = at;
			return false;
		}
	};


	/* inside a sub-node: <arg> and <env> here take no slot */
	struct Nested : Markup_visitor
	{
		Warnings   &c;
		std::string parent;
		std::string parent_place;

		Nested(Warnings &c, std::string parent, char const *parent_at)
		: c(c), parent(std::move(parent)), parent_place(place_text(c.locator.at(parent_at))) { }

		bool tag(Tag const &tag, char const *at, char const *) override
		{
			if (tag.kind() == Tag::END)
				return true;
			std::string const name = name_of(tag);
			if (name == "arg" || name == "env")
				c.warn(at, cat({ "<", name, "> inside <", parent, "> at ", parent_place,
				                 " is not a direct sub-node of the configuration and takes no slot" }));
			return true;
		}
	};


	/* behind the root element: nothing more is read */
	struct After_root : Markup_visitor
	{
		Warnings   &c;
		std::string root;
		bool        told = false;

		After_root(Warnings &c, std::string root) : c(c), root(std::move(root)) { }

		void tell(char const *at, std::string const &what)
		{
			if (!told)
				c.warn(at, what + " after the root element <" + root + "> is not read");
			told = true;
		}

		void text(char const *from, char const *to) override
		{
			if (char const *at = first_text(from, to))
				tell(at, "text");
		}

		void unclosed_comment(char const *at) override { tell(at, "text"); }
		void not_a_tag(char const *at)        override { tell(at, "text"); }

		bool tag(Tag const &tag, char const *at, char const *) override
		{
			if (tag.kind() == Tag::END) {
				tell(at, "the end tag </" + name_of(tag) + ">");
				return true;
			}
			tell(at, "a second element <" + name_of(tag) + ">");
			return false;
		}
	};


}


void Warnings::unclosed_comment(char const *at)
{
	warn(at, "this '<!--' is never closed, so what follows it is read as markup, "
	         "not passed over as a comment", "close it with '-->'");
}


void Warnings::not_a_tag(char const *at, std::string_view what)
{
	/* processing instructions, the XML declaration among them */
	if (at + 1 < end && at[1] == '?')
		return;
	/* the problem lies inside the tag, not before it */
	if (counted_only(locator.at(at))) {
		report.unlisted_warnings++;
		return;
	}

	Tag_problem const p = tag_problem(at, end);
	warn(p.at, cat({ p.tag, " is not read as a tag, ", what, ": ", p.message }), p.hint);
}


void tell_before_root(Warnings &w, char const *text, char const *root_at)
{
	/* a UTF-8 byte-order mark, which editors write, harms nothing */
	if (root_at - text >= 3 && !memcmp(text, "\xef\xbb\xbf", 3))
		text += 3;

	Before_root before(w, root_at);
	walk_markup(text, root_at, before);
}


char const *tell_between_sub_nodes(Warnings &w, std::string const &root,
                                   char const *from, char const *to)
{
	Between_sub_nodes gap(w, root);
	walk_markup(from, to, gap);
	return gap.found;
}


void tell_nested(Warnings &w, std::string const &parent, char const *parent_at,
                 char const *from, char const *to)
{
	Nested nested(w, parent, parent_at);
	walk_markup(from, to, nested);
}


void tell_after_root(Warnings &w, std::string const &root, char const *from)
{
	After_root after(w, root);
	walk_markup(from, w.end, after);
}
