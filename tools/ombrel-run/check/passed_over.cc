#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include <xml/xml_node.h>

#include <ombrel-run/check/meant_otherwise.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/passed_over.h>
#include <ombrel-run/check/tag_at.h>
#include <ombrel-run/check/tag_problem.h>
#include <ombrel-run/check/text_teller.h>

using Ombrel::Xml_node;

namespace {

	using Tag = Xml_node::Tag;

	void tell_unclosed_comment(Warnings &w, char const *at)
	{
		w.warn("unclosed-comment", at, "this '<!--' is never closed, so what follows it is read as markup, "
		           "not passed over as a comment", "close it with '-->'");
	}

	/* a '<' that begins no tag, where 'what' says what becomes of it */
	void tell_not_a_tag(Warnings &w, char const *at, std::string_view what)
	{
		/* processing instructions, the XML declaration among them */
		if (at + 1 < w.end && at[1] == '?')
			return;
		/* the problem lies inside the tag, not before it */
		if (w.counts_only("not-a-tag", w.locator.at(at)))
			return;

		Tag_problem const p = tag_problem(at, w.end);
		w.warn("not-a-tag", p.at, cat({ p.tag, " is not read as a tag, ", what, ": ", p.message }), p.hint);
	}


	/* an XML declaration that names an encoding: the reader converts none */
	void tell_declaration(Warnings &w, char const *at)
	{
		std::string_view const rest(at, (size_t)(w.end - at));
		if (rest.size() < 6 || rest.substr(0, 5) != "<?xml" || !Ombrel::Xml_char::whitespace((unsigned char)rest[5]))
			return;
		std::string_view const declaration = rest.substr(0, rest.find("?>"));

		size_t i = declaration.find("encoding");
		if (i == std::string::npos)
			return;
		auto const skip_space = [&] (size_t j) {
			while (j < declaration.size() && Ombrel::Xml_char::whitespace((unsigned char)declaration[j]))
				j++;
			return j;
		};
		i = skip_space(i + 8);
		if (i >= declaration.size() || declaration[i] != '=')
			return;
		i = skip_space(i + 1);
		if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
			return;
		size_t const close = declaration.find(declaration[i], i + 1);
		if (close == std::string::npos)
			return;

		std::string name(declaration.substr(i + 1, close - i - 1));
		std::string folded = name;
		std::transform(folded.begin(), folded.end(), folded.begin(),
		               [] (unsigned char c) { return (char)tolower(c); });
		if (folded == "utf-8" || folded == "utf8")
			return;
		w.warn("encoding", at + i + 1, cat({ "the XML declaration names the encoding ", quoted(name),
		                         ", but nothing is converted: the bytes arrive as written" }),
		       "save the file as UTF-8 and declare encoding=\"UTF-8\", or leave the declaration out");
	}


	/* in front of the root element: declarations, comments, whitespace */
	struct Before_root : Ombrel::Xml_scan::No_tag_observer
	{
		Warnings   &c;
		std::string root;
		char const *root_at;
		std::string root_place;   /* told in every message: placed once */
		Text_teller teller { };

		Before_root(Warnings &c, char const *root_at)
		: c(c), root(name_of(tag_at(root_at, c.end))),
		  root_at(root_at), root_place(place_text(c.locator.at(root_at))) { }

		void text(char const *from, char const *to)
		{
			if (char const *at = teller.text(from, to))
				c.warn("text-passed-over", at, "text before the root element <" + root + "> is passed over");
		}

		void unclosed_comment(char const *at)
		{
			tell_unclosed_comment(c, at);
			teller.unclosed_comment_at(at, root_at);
		}

		void not_a_tag(char const *at)
		{
			teller.markup_at(at, root_at);
			if (at + 1 < c.end && at[1] == '?')
				tell_declaration(c, at);
			if (at + 1 < c.end && (at[1] == '?' || at[1] == '!'))
				return;  /* declarations belong in front of the root */
			tell_not_a_tag(c, at, "and <" + root + "> at " + root_place
			                + " becomes the configuration");
		}
	};


	/* inside a sub-node: <arg> and <env> here take no slot */
	void tell_nested_tag(Warnings &c, Tag const &tag, std::string const &parent,
	                     std::string const &parent_place)
	{
		if (tag.kind() == Tag::END)
			return;
		std::string const name = name_of(tag);
		if (name == "arg" || name == "env")
			c.warn("nested-sub-node", tag.token().start(), cat({ "<", name, "> inside <", parent, "> at ", parent_place,
			                                  " is not a direct sub-node of the configuration and takes no slot" }));
	}


	/* behind the root element: nothing more is read */
	struct After_root : Ombrel::Xml_scan::No_tag_observer
	{
		Warnings   &c;
		std::string root;
		bool        told = false;

		After_root(Warnings &c, std::string root) : c(c), root(std::move(root)) { }

		void tell(char const *at, std::string const &what)
		{
			if (!told)
				c.warn("after-root", at, what + " after the root element <" + root + "> is not read");
			told = true;
		}

		void text(char const *from, char const *to)
		{
			if (char const *at = first_text(from, to))
				tell(at, "text");
		}

		void unclosed_comment(char const *at) { tell(at, "text"); }
		void not_a_tag(char const *at)        { tell(at, "text"); }

		/* false once nothing more is told */
		bool tag(Tag const &tag)
		{
			if (tag.kind() == Tag::END)
				tell(tag.token().start(), "the end tag </" + name_of(tag) + ">");
			else
				tell(tag.token().start(), "a second element <" + name_of(tag) + ">");
			return false;
		}
	};
}


Between_sub_nodes::Between_sub_nodes(Warnings &c, std::string const &root)
: _c(c), _root(root) { }


void Between_sub_nodes::_tell_text(char const *at, char const *to)
{
	bool const element_follows = to + 1 < _c.end && *to == '<'
	                          && Ombrel::Xml_char::identifier_start((unsigned char)to[1]);
	Finding const meant = comment_attempt(std::string_view(at, (size_t)(to - at)), element_follows);
	if (!meant.what.empty())
		_c.warn("comment-attempt", at, meant.what, meant.hint);
	else
		_c.warn("text-passed-over", at, "text inside <" + _root + "> is passed over: only <arg> and <env> "
		            "elements are read");
}


void Between_sub_nodes::unclosed_comment(char const *at)
{
	tell_unclosed_comment(_c, at);
	_teller.unclosed_comment_at(at, _c.end);
}


void Between_sub_nodes::not_a_tag(char const *at)
{
	_teller.markup_at(at, _c.end);
	tell_not_a_tag(_c, at, "so it is passed over");
}


void tell_before_root(Warnings &w, char const *text, char const *root_at)
{
	/* a UTF-8 byte-order mark, which editors write, harms nothing */
	if (root_at - text >= 3 && !memcmp(text, "\xef\xbb\xbf", 3))
		text += 3;

	/* the walk that finds the root element */
	Before_root before(w, root_at);
	Xml_node::Walk(Xml_node::Token(text, (unsigned long)(w.end - text))).next(before);
}


void tell_nested(Warnings &w, std::string const &parent, char const *parent_at,
                 char const *from, char const *to)
{
	/* the walk of the end-tag search, in the content alone: a comment,
	 * string or tag that reached past the end tag would have hidden it */
	std::string const parent_place = place_text(w.locator.at(parent_at));
	Xml_node::Walk walk(Xml_node::Token(from, (unsigned long)(to - from)));
	for (Tag tag = walk.next(); tag.kind() != Tag::INVALID; tag = walk.next())
		tell_nested_tag(w, tag, parent, parent_place);
}


void tell_after_root(Warnings &w, std::string const &root, char const *from)
{
	After_root after(w, root);
	Xml_node::Walk walk(Xml_node::Token(from, (unsigned long)(w.end - from)));
	for (Tag tag = walk.next(after); tag.kind() != Tag::INVALID && after.tag(tag); tag = walk.next(after)) { }
}
