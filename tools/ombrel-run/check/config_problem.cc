#include <xml/xml_node.h>

#include <ombrel-run/check/config_problem.h>
#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/meant_otherwise.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/tag_at.h>

namespace {

	using Ombrel::Xml_node;

	/* the NUL, unclosed quote or end of text at which the search for a first tag stopped */
	Config_problem no_element(char const *text, unsigned long len)
	{
		Xml_node::Token const stop = Xml_node::find_tag(Xml_node::Token(text, len));
		char const *at = stop.start();
		if (char const *const utf16 = at && at < text + len && *at == 0
		                            ? utf16_encoding(std::string_view(text, len)) : nullptr)
			return { text, cat({ "the file is in ", utf16, ", whose NUL bytes end the text at once: "
			                     "it is read as UTF-8" }), "save the file as UTF-8" };
		if (at && at < text + len && *at == 0)
			return { at, "a NUL byte ends the text before any XML element" };
		if (at && at < text + len && *at == '"')
			return { at, "the double quote is never closed, and no XML element comes before it" };
		return { text, "the text holds no XML element" };
	}
}


bool check_config(char const *text, unsigned long len, Config_problem &problem)
{
	// Refused before a Token or Tags is built over the length; exactly MAX_TEXT_LEN is refused
	// too.
	if (len >= Xml_node::Token::MAX_TEXT_LEN) {
		problem = { nullptr, "the text is 4 GiB or larger" };
		return false;
	}

	Xml_node::Tags const tags(text, len);
	if (tags.valid())
		return true;

	Xml_node::Tag const &start = tags.start_tag;
	char const *const end = text + len;

	if (len == 0)
		problem = { nullptr, "the text is empty" };   /* no line, no column to point at */
	else if (start.kind() == Xml_node::Tag::INVALID)
		problem = no_element(text, len);
	else if (start.kind() == Xml_node::Tag::END)
		problem = { start.token().start(), "the text begins with the end tag </"
		                                   + name_of(start) + ">, not with an element" };
	else {
		Locator locator(text, len);
		Element_problem const p = element_problem(text, start.token().start(), end, locator);
		problem = { p.at, p.message, p.hint };
	}
	return false;
}
