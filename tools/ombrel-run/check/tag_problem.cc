#include <cstring>

#include <xml/scan.h>

#include <ombrel-run/check/look_alikes.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/tag_problem.h>

namespace {

	namespace Xml_char = Ombrel::Xml_char;
	namespace Xml_scan = Ombrel::Xml_scan;

	/* how far the reader's recogniser got: the name, and what lies
	 * behind the name or the last well-formed attribute */
	struct Recognised : Xml_scan::No_tag_observer
	{
		char const   *name_at  = nullptr;
		unsigned long name_len = 0;
		char const   *after    = nullptr;

		void name(char const *n, unsigned long len)
		{
			name_at = n;
			name_len = len;
			after = n + len;
		}

		void attribute(Xml_scan::Attribute const &a) { after = a.next(); }
	};

	char const cr_hint[]    = "save the file with LF line endings";
	char const quote_hint[] = "values need double quotes";

	/* the problem at the byte 'at' that may not stand where it stands */
	Tag_problem unexpected(char const *at, char const *end, std::string const &tag, char const *where)
	{
		if (at == end)
			return { at, tag, std::string("the text ends ") + where, "" };
		char const c = *at;
		if (c == '\r')
			return { at, tag, "a carriage return inside the tag ends it", cr_hint };
		if (c == 0)
			return { at, tag, "a NUL byte inside the tag ends it", "" };
		return { at, tag, "unexpected " + quoted(std::string_view(&c, 1)) + " " + where, "" };
	}

	/* the attribute at 'p', where the reader's attribute parse failed */
	Tag_problem broken_attribute(char const *p, char const *end, std::string const &tag)
	{
		if (!Xml_char::identifier_start((unsigned char)*p))
			return unexpected(p, end, tag, "where an attribute name should begin");

		std::string const attribute(p, Xml_scan::identifier_len(p, end));
		char const *r = Xml_scan::skip_whitespace(p + attribute.size(), end);
		if (r == end || *r != '=')
			return r < end && *r == '\r'
			     ? unexpected(r, end, tag, "")
			     : Tag_problem { r, tag, "the attribute '" + attribute + "' has no value",
			                     "write " + attribute + "=\"...\"" };

		r = Xml_scan::skip_whitespace(r + 1, end);
		if (r < end && *r == '\'') {
			char const *const close = (char const *)memchr(r + 1, '\'', (size_t)(end - r - 1));
			bool const holds_quote = close && memchr(r + 1, '"', (size_t)(close - r - 1));
			return { r, tag, cat({ "the value of '", attribute, "' is in single quotes" }),
			         holds_quote ? "values need double quotes, and a value cannot contain '\"', which "
			                       "would end it: leave it out, or pass the text in another way"
			                     : quote_hint };
		}
		if (r == end || *r != '"') {
			if (r < end && (*r == '\r' || *r == 0))
				return unexpected(r, end, tag, "");
			Look_alike const *const quote = look_alike_at(std::string_view(r, (size_t)(end - r)));
			if (quote && quote->meant == '"')
				return { r, tag, cat({ "the value of '", attribute, "' is in ", quote->name, ", ",
				                       quote->bytes, "...", quote->closer, ", which XML does not "
				                       "take for quotes" }), "values need straight double quotes \"...\"" };
			return { r, tag, cat({ "the value of '", attribute, "' is not quoted" }), quote_hint };
		}

		/* a value whose quote closes would have made the attribute well-formed */
		return { r, tag, "the value of '" + attribute + "' is never closed", "" };
	}
}


Tag_problem tag_problem(char const *p, char const *end)
{
	Recognised seen;
	Xml_scan::Tag_shape const shape(p, end, seen);

	std::string const name(seen.name_at ? seen.name_at : p, seen.name_len);

	if (p + 1 < end && p[1] == '/') {
		if (!seen.name_at)
			return unexpected(p + 2, end, "'</'", "after '</': an end tag needs a name");
		return unexpected(Xml_scan::skip_whitespace(seen.after, end), end, "</" + name + ">",
		                  "in the end tag");
	}

	if (!seen.name_at) {
		if (p + 1 < end && p[1] == '?')
			return { p, "'<?'", "a processing instruction is passed over", "" };
		if (p + 1 < end && p[1] == '!')
			return { p, "'<!'", "a markup declaration is passed over", "" };
		return unexpected(p + 1, end, "'<'", "after '<': it begins no tag");
	}

	/* the recogniser stops at the first byte behind the well-formed
	 * attributes that is no whitespace */
	std::string const tag = "<" + name + ">";
	char const *const q = Xml_scan::skip_whitespace(seen.after, end);
	if (q == end)
		return unexpected(q, end, tag, "inside the tag");
	if (*q == '/' || *q == '>')
		return unexpected(q + (*q == '/'), end, tag, "where the tag should close with '>'");
	return broken_attribute(q, end, tag);
}
