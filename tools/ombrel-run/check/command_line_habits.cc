#include <cctype>

#include <ombrel-run/check/command_line_habits.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/look_alikes.h>
#include <ombrel-run/check/message.h>

namespace {

	bool name_start(char c) { return isalpha((unsigned char)c) || c == '_'; }
	bool name_char(char c)  { return isalnum((unsigned char)c) || c == '_'; }

	/* a '$' inside a word ("c0rrect$horse", a "$2b$12$..." hash) is no
	 * expansion anyone meant, nor one behind a backslash (told as such) */
	bool word_before(std::string_view s, size_t i)
	{
		return i > 0 && (isalnum((unsigned char)s[i - 1]) || s[i - 1] == '\\');
	}

	/* "$NAME", "${NAME}", "$@" or "$*", or a '~' that begins the value or
	 * an entry of a ':' list: what a shell would expand */
	std::string_view shell_syntax(std::string_view value)
	{
		if (!value.empty() && value[0] == '~')
			return "~";
		for (size_t i = value.find('$'); i != std::string::npos && i + 1 < value.size();
		     i = value.find('$', i + 1)) {
			if (word_before(value, i))
				continue;
			char const c = value[i + 1];
			if (c == '{') {
				size_t const close = value.find('}', i);
				return value.substr(i, close == std::string::npos ? 2 : close + 1 - i);
			}
			if (c == '@' || c == '*')
				return value.substr(i, 2);
			if (name_start(c)) {
				size_t j = i + 1;
				while (j < value.size() && name_char(value[j]))
					j++;
				return value.substr(i, j - i);
			}
		}
		if (value.find(":~") != std::string::npos)
			return "~";
		return "";
	}

	void shell_expansion(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const syntax = shell_syntax(v.value);
		if (syntax.empty())
			return;
		char const *const hint = syntax == "~" ? "write the home directory's path itself"
		                       : syntax == "$@" || syntax == "$*" ? "give each argument its own <arg>"
		                       : "write the value itself (--env KEY passes the launcher's own)";
		found.push_back({ cat({ "no shell expansion: the value arrives as written, ", syntax, " included" }),
		                  hint, "shell-expansion" });
	}

	bool word_edge(std::string_view s, size_t i) { return i >= s.size() || s[i] == ' '; }

	/*
	 * '%' and a letter: a field code of a desktop file's Exec line when it
	 * is a word of its own ("%U"), a systemd specifier when it begins a
	 * path ("%h/.config"), a Windows variable between two '%'
	 */
	void percent_codes(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const s = v.value;
		for (size_t i = s.find('%'); i != std::string::npos && i + 1 < s.size(); i = s.find('%', i + 1)) {
			char const c = s[i + 1];
			std::string const code(s.substr(i, 2));
			/* the field codes desktop files still use; %d, %n and the like are deprecated */
			if (std::string_view("fFuUick").find(c) != std::string::npos
			 && (i == 0 || s[i - 1] == ' ') && word_edge(s, i + 2)) {
				found.push_back({ cat({ "a desktop file's field code, ", code, ", arrives as written: "
				                        "nothing fills it in" }),
				                  "give the files or URLs themselves, each in its own <arg>, or leave it out",
				                  "field-code" });
				return;
			}
			if (std::string_view("hHtTSCLEuUgGnNiIjJ").find(c) != std::string::npos
			 && (i == 0 || s[i - 1] == '=' || s[i - 1] == ':') && (i + 2 == s.size() || s[i + 2] == '/')) {
				found.push_back({ cat({ "a systemd unit's specifier, ", code, ", arrives as written: "
				                        "nothing replaces it" }), "write the path itself", "field-code" });
				return;
			}
			size_t j = i + 1;
			while (j < s.size() && (name_char(s[j]) || s[j] == '(' || s[j] == ')'))
				j++;
			if (j < s.size() && s[j] == '%' && name_start(c)) {
				found.push_back({ cat({ "a Windows variable, ", s.substr(i, j + 1 - i), ", arrives as "
				                        "written: nothing expands it" }), "write the path itself", "field-code" });
				return;
			}
		}
	}

	/* 'text' or --name='text': a shell takes the quotes away, nothing here does */
	void single_quotes(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const s = v.value;
		size_t const open = s.size() >= 2 && s.back() == '\'' ? s.find('\'') : std::string::npos;
		if (open == std::string::npos || open == s.size() - 1 || (open > 0 && s[open - 1] != '='))
			return;
		found.push_back({ "its single quotes arrive as part of the value: no shell takes them away",
		                  "leave them out: the double quotes of the attribute hold the text as it is",
		                  "quotes-kept" });
	}

	/* "\ ", "\$", "\"": a shell's escape, which keeps its backslash here */
	void backslash_escape(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const s = v.value;
		for (size_t i = s.find('\\'); i != std::string::npos && i + 1 < s.size(); i = s.find('\\', i + 2))
			if (std::string_view(" $'`;&|<>()*?!#").find(s[i + 1]) != std::string::npos) {
				found.push_back({ cat({ "the backslash of ", quoted(s.substr(i, 2)), " arrives as written: "
				                        "no shell takes it away" }),
				                  "write the character without the backslash", "backslash-escape" });
				return;
			}
	}

	/* "-platform offscreen": one argument, space and all */
	void option_with_value(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const s = v.value;
		if (v.environment || s.size() < 4 || s[0] != '-')
			return;
		size_t const space = s.find(' ');
		if (space == std::string::npos || space + 1 >= s.size() || s[space + 1] == ' ' || s[space + 1] == '-')
			return;
		for (size_t i = 1; i < space; i++)
			if (!isalnum((unsigned char)s[i]) && s[i] != '-' && s[i] != '_')
				return;
		found.push_back({ "an option and its value in one <arg> reach main as one argument, the space "
		                  "included", cat({ "give each its own <arg>: <arg value=\"", s.substr(0, space),
		                                    "\"/><arg value=\"", s.substr(space + 1), "\"/>" }), "option-and-value" });
	}

	/* a dash that is not '-' in front of an option, a space that is not ' '
	 * at either end or one that takes no room anywhere */
	void look_alikes(Written_value const &v, std::vector<Finding> &found)
	{
		std::string_view const s = v.value;
		Look_alike const *const front = look_alike_at(s);
		if (!v.environment && front && front->meant == '-') {
			found.push_back({ cat({ "it begins with ", front->name, " (", front->code_point, "), not '-', "
			                        "so no option parser reads it as an option" }),
			                  "write ASCII hyphens: - or --", "look-alike" });
			return;
		}
		for (size_t i = 0; i < s.size(); i++) {
			Look_alike const *const l = (unsigned char)s[i] < 0x80 ? nullptr : look_alike_at(s.substr(i));
			if (!l || l->meant != ' ')
				continue;
			bool const front = i == 0, back = i + l->bytes.size() == s.size();
			bool const no_room = l->bytes == "\u200b" || l->bytes == "\u2060" || l->bytes == "\ufeff";
			if (!front && !back && !no_room)
				continue;
			found.push_back({ cat({ "the value holds ", l->name, " (", l->code_point, ")",
			                        front ? " at its beginning" : back ? " at its end" : "",
			                        ", which arrives as written and looks like a space or nothing" }),
			                  "remove it, or write a plain space if one is meant", "look-alike" });
			return;
		}
	}
}


std::vector<Finding> command_line_habits(Written_value const &v)
{
	std::vector<Finding> found;
	for (auto check : { shell_expansion, percent_codes, single_quotes, backslash_escape,
	                    option_with_value, look_alikes })
		check(v, found);
	return found;
}


std::string program_name_problem(std::string_view value)
{
	if (value.size() < 2 || value[0] != '-')
		return "";
	return "the first <arg> is the program's name, which Qt and every option parser pass over: "
	       "this option is never read";
}
