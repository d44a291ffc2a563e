#include <xml/xml_node.h>

#include <ombrel-run/check/escape.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/tag_problem.h>

namespace {

	namespace Xml_char = Ombrel::Xml_char;

	bool space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

	struct Tag_reader
	{
		char const *p, *end;

		bool more() const { return p < end; }
		char at() const { return *p; }

		void skip_space() { while (more() && space(*p)) p++; }

		std::string identifier()
		{
			char const *s = p;
			if (more() && Xml_char::identifier_start((unsigned char)*p))
				for (p++; more() && Xml_char::identifier_char((unsigned char)*p, 1); p++) { }
			return std::string(s, (size_t)(p - s));
		}
	};

	char const cr_hint[]    = "save the file with LF line endings";
	char const quote_hint[] = "values need double quotes";

	/* the problem at a byte that may not stand where it stands */
	Tag_problem unexpected(Tag_reader const &r, std::string const &tag, char const *where)
	{
		if (!r.more())
			return { r.p, tag, std::string("the text ends ") + where, "", true };
		char const c = r.at();
		if (c == '\r')
			return { r.p, tag, "a carriage return inside the tag ends it", cr_hint, true };
		if (c == 0)
			return { r.p, tag, "a NUL byte inside the tag ends it", "", true };
		return { r.p, tag, "unexpected " + quoted(std::string_view(&c, 1)) + " " + where, "", true };
	}
}


Tag_problem tag_problem(char const *p, char const *end)
{
	Tag_reader r { p + 1, end };

	if (r.more() && r.at() == '/') {
		r.p++;
		std::string const name = r.identifier();
		std::string const tag  = "</" + name + ">";
		if (name.empty())
			return unexpected(r, "'</'", "after '</': an end tag needs a name");
		r.skip_space();
		return unexpected(r, tag, "in the end tag");
	}

	std::string const name = r.identifier();
	if (name.empty()) {
		if (r.more() && r.at() == '?')
			return { p, "'<?'", "a processing instruction is passed over", "", false };
		if (r.more() && r.at() == '!')
			return { p, "'<!'", "a markup declaration is passed over", "", false };
		Tag_problem problem = unexpected(r, "'<'", "after '<': it begins no tag");
		problem.start_tag = false;
		return problem;
	}

	std::string const tag = "<" + name + ">";
	for (;;) {
		r.skip_space();
		if (!r.more())
			return unexpected(r, tag, "inside the tag");
		if (r.at() == '/' || r.at() == '>') {
			if (r.at() == '/')
				r.p++;
			return unexpected(r, tag, "where the tag should close with '>'");
		}

		std::string const attribute = r.identifier();
		if (attribute.empty())
			return unexpected(r, tag, "where an attribute name should begin");

		r.skip_space();
		if (!r.more() || r.at() != '=')
			return r.more() && r.at() == '\r'
			     ? unexpected(r, tag, "")
			     : Tag_problem { r.p, tag, "the attribute '" + attribute + "' has no value",
			                     "write " + attribute + "=\"...\"", true };
		r.p++;
		r.skip_space();
		if (r.more() && r.at() == '\'')
			return { r.p, tag, cat({ "the value of '", attribute, "' is in single quotes" }), quote_hint, true };
		if (!r.more() || r.at() != '"') {
			if (r.more() && (r.at() == '\r' || r.at() == 0))
				return unexpected(r, tag, "");
			return { r.p, tag, cat({ "the value of '", attribute, "' is not quoted" }), quote_hint, true };
		}

		Ombrel::Xml_node::Token const value(r.p, (unsigned long)(end - r.p));
		if (value.len() == 0)
			return { r.p, tag, "the value of '" + attribute + "' is never closed", "", true };
		r.p += value.len();
	}
}
