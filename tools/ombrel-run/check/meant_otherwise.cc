#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/meant_otherwise.h>
#include <ombrel-run/check/message.h>

namespace {

	bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

	std::string_view trimmed(std::string_view s)
	{
		while (!s.empty() && space(s.front())) s.remove_prefix(1);
		while (!s.empty() && space(s.back()))  s.remove_suffix(1);
		return s;
	}
}


std::string_view prefixed_sub_node(std::string_view name)
{
	size_t const colon = name.rfind(':');
	if (colon == std::string_view::npos || colon == 0)
		return { };
	std::string_view const local = name.substr(colon + 1);
	return local == "arg" || local == "env" ? local : std::string_view();
}


bool sub_node_as_root(std::string_view root)
{
	return root == "arg" || root == "env";
}


Finding comment_attempt(std::string_view text, bool element_follows)
{
	std::string_view const t = trimmed(text);
	if (t.starts_with("-->"))
		return { "this '-->' closes no comment: comments do not nest, so the comment before it "
		         "ended at an inner '-->', and the elements between the two are read",
		         "take the inner comment out, or end the outer comment before it" };

	/* the last word in front of the element: a shell's, C's or an INI file's comment mark */
	size_t const word = t.find_last_of(" \t\n\r");
	std::string_view const mark = word == std::string_view::npos ? t : t.substr(word + 1);
	if (!element_follows || (mark != "#" && mark != "//" && mark != ";"))
		return { };
	return { cat({ "'", mark, "' comments nothing out in XML: it is text, passed over, and the "
	               "element after it is read" }),
	         "to leave the element out, put it in a comment: <!-- ... -->" };
}


Finding value_as_content(std::string_view element, std::string_view key, std::string_view content)
{
	std::string_view const value = trimmed(content);
	if (value.empty() || value.find('<') != std::string_view::npos || value.find('"') != std::string_view::npos
	 || (element != "arg" && key.empty()))
		return { };
	std::string const unread = cat({ "its text ", quoted_excerpt(value), " is not read" });
	if (element == "arg")
		return { unread, cat({ "write the text as the value: <arg value=\"", value, "\"/>" }) };
	return { unread, cat({ "write the text as the value: <env key=\"", key, "\" value=\"", value, "\"/>" }) };
}


char const *utf16_encoding(std::string_view text)
{
	if (text.starts_with("\xff\xfe"))
		return "UTF-16LE";
	if (text.starts_with("\xfe\xff"))
		return "UTF-16BE";
	/* '<' or whitespace with a NUL byte beside it, as ASCII is in UTF-16 */
	if (text.size() >= 2 && text[1] == 0 && (text[0] == '<' || space(text[0])))
		return "UTF-16LE";
	if (text.size() >= 2 && text[0] == 0 && (text[1] == '<' || space(text[1])))
		return "UTF-16BE";
	return nullptr;
}
