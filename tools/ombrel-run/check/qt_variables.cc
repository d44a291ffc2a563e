#include <cctype>

#include <ombrel-run/check/message.h>
#include <ombrel-run/check/near_miss.h>
#include <ombrel-run/check/qt_variables.h>
#include <ombrel-run/files/escape.h>

namespace {

	enum class Syntax
	{
		TEXT,       /* read as it is */
		FLAG,       /* a number, or whether it is set: 1 turns it on */
		NUMBER,     /* a decimal number, '.' its point */
		FACTORS,    /* numbers or NAME=number, separated by ';' */
		ROUNDING,   /* one of Qt::HighDpiScaleFactorRoundingPolicy's names */
		RULES,      /* CATEGORY[.TYPE]=true|false, separated by ';' */
		PATHS,      /* directories separated by ':' */
	};

	struct Variable { std::string_view name; Syntax syntax; };

	/*
	 * The variables Qt 6 reads itself, with the syntax it reads them in, as
	 * Qt's documentation gives them: "Qt for Linux/X11" and "Qt Platform
	 * Abstraction" (QT_QPA_*, QT_XCB_*), "High DPI" (QT_SCALE_FACTOR,
	 * QT_SCREEN_SCALE_FACTORS, QT_ENABLE_HIGHDPI_SCALING, the rounding
	 * policy), "QLoggingCategory" (QT_LOGGING_RULES), "Debugging Techniques"
	 * (QT_DEBUG_PLUGINS, QT_FATAL_WARNINGS, QT_MESSAGE_PATTERN), "Qt Wayland
	 * environment variables" (QT_WAYLAND_*), and the QML import path's page.
	 */
	constexpr Variable variables[] = {
		{ "QT_QPA_PLATFORM",                      Syntax::TEXT },
		{ "QT_QPA_PLATFORM_PLUGIN_PATH",          Syntax::PATHS },
		{ "QT_QPA_PLATFORMTHEME",                 Syntax::TEXT },
		{ "QT_QPA_GENERIC_PLUGINS",               Syntax::TEXT },
		{ "QT_QPA_FONTDIR",                       Syntax::TEXT },
		{ "QT_QPA_EGLFS_INTEGRATION",             Syntax::TEXT },
		{ "QT_QPA_EGLFS_KMS_CONFIG",              Syntax::TEXT },
		{ "QT_PLUGIN_PATH",                       Syntax::PATHS },
		{ "QT_SCALE_FACTOR",                      Syntax::NUMBER },
		{ "QT_SCREEN_SCALE_FACTORS",              Syntax::FACTORS },
		{ "QT_ENABLE_HIGHDPI_SCALING",            Syntax::FLAG },
		{ "QT_SCALE_FACTOR_ROUNDING_POLICY",      Syntax::ROUNDING },
		{ "QT_USE_PHYSICAL_DPI",                  Syntax::FLAG },
		{ "QT_FONT_DPI",                          Syntax::NUMBER },
		{ "QT_LOGGING_RULES",                     Syntax::RULES },
		{ "QT_LOGGING_CONF",                      Syntax::TEXT },
		{ "QT_LOGGING_TO_CONSOLE",                Syntax::FLAG },
		{ "QT_FORCE_STDERR_LOGGING",              Syntax::FLAG },
		{ "QT_ASSUME_STDERR_HAS_CONSOLE",         Syntax::FLAG },
		{ "QT_MESSAGE_PATTERN",                   Syntax::TEXT },
		{ "QT_FATAL_WARNINGS",                    Syntax::FLAG },
		{ "QT_FATAL_CRITICALS",                   Syntax::FLAG },
		{ "QT_DEBUG_PLUGINS",                     Syntax::FLAG },
		{ "QT_NO_GLIB",                           Syntax::FLAG },
		{ "QT_STYLE_OVERRIDE",                    Syntax::TEXT },
		{ "QT_IM_MODULE",                         Syntax::TEXT },
		{ "QT_XKB_CONFIG_ROOT",                   Syntax::TEXT },
		{ "QT_XCB_GL_INTEGRATION",                Syntax::TEXT },
		{ "QT_XCB_FORCE_SOFTWARE_OPENGL",         Syntax::FLAG },
		{ "QT_WAYLAND_SHELL_INTEGRATION",         Syntax::TEXT },
		{ "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", Syntax::TEXT },
		{ "QT_WAYLAND_DISABLE_WINDOWDECORATION",  Syntax::FLAG },
		{ "QT_WAYLAND_DECORATION",                Syntax::TEXT },
		{ "QT_OPENGL",                            Syntax::TEXT },
		{ "QT_QUICK_BACKEND",                     Syntax::TEXT },
		{ "QT_QUICK_CONTROLS_STYLE",              Syntax::TEXT },
		{ "QT_QUICK_CONTROLS_CONF",               Syntax::TEXT },
		{ "QT_ACCESSIBILITY",                     Syntax::FLAG },
		{ "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",     Syntax::FLAG },
		{ "QT_HASH_SEED",                         Syntax::TEXT },
		{ "QML_IMPORT_PATH",                      Syntax::PATHS },
		{ "QML2_IMPORT_PATH",                     Syntax::PATHS },
		{ "QML_DISABLE_DISK_CACHE",               Syntax::FLAG },
	};

	bool digit(char c) { return c >= '0' && c <= '9'; }

	/* "2", "1.5", ".5": what Qt's C-locale toDouble takes, and a comma's place if it held one */
	bool decimal(std::string_view s)
	{
		size_t i = 0, digits = 0;
		for (; i < s.size() && digit(s[i]); i++) digits++;
		if (i < s.size() && s[i] == '.')
			for (i++; i < s.size() && digit(s[i]); i++) digits++;
		return digits > 0 && i == s.size();
	}

	std::string_view trimmed(std::string_view s)
	{
		while (!s.empty() && isspace((unsigned char)s.front())) s.remove_prefix(1);
		while (!s.empty() && isspace((unsigned char)s.back()))  s.remove_suffix(1);
		return s;
	}

	Finding number(std::string_view key, std::string_view value)
	{
		if (decimal(value))
			return { };
		bool const comma = value.find(',') != std::string_view::npos;
		std::string point(value);
		for (char &c : point)
			c = c == ',' ? '.' : c;
		return { cat({ "Qt reads ", key, " as a number with '.' for its decimal point, and ", quoted(value),
		               " is none: Qt drops it" }),
		         comma && decimal(point) ? cat({ "write ", point }) : "write a number such as 1.5" };
	}

	Finding factors(std::string_view key, std::string_view value)
	{
		for (std::string_view rest = value; !rest.empty(); ) {
			std::string_view one = rest.substr(0, rest.find(';'));
			rest.remove_prefix(std::min(rest.size(), one.size() + 1));
			one = one.substr(one.find('=') == std::string_view::npos ? 0 : one.find('=') + 1);
			if (!decimal(one))
				return { cat({ "Qt reads ", key, " as factors separated by ';', each a number with '.' "
				               "for its decimal point or SCREEN=number, and ", quoted(one), " is none" }),
				         "write, say, 1.5;2 or HDMI-1=1.5;eDP-1=2" };
		}
		return { };
	}

	Finding rules(std::string_view key, std::string_view value)
	{
		for (std::string_view rest = value; !rest.empty(); ) {
			size_t const end = rest.find_first_of(";\n");
			std::string_view const rule = trimmed(rest.substr(0, end));
			rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
			if (rule.empty())
				continue;
			std::string_view const v = rule.find('=') == std::string_view::npos ? std::string_view()
			                         : trimmed(rule.substr(rule.find('=') + 1));
			if (v == "true" || v == "false")
				continue;
			if (rule.find(',') != std::string_view::npos)
				return { cat({ "Qt reads ", key, " as rules separated by ';', so ", quoted(rule), " is one "
				               "rule whose value is not true or false, and Qt drops it" }),
				         "separate the rules with ';': qt.qpa.*=true;qt.core.*=false" };
			return { cat({ "Qt reads ", key, " as rules CATEGORY=true or CATEGORY=false, and drops ",
			               quoted(rule) }), "give each rule the value true or false" };
		}
		return { };
	}

	Finding flag(std::string_view key, std::string_view value)
	{
		static constexpr std::string_view words[] = { "true", "false", "yes", "no", "on", "off",
		                                              "TRUE", "FALSE", "True", "False" };
		for (std::string_view w : words)
			if (value == w)
				return { cat({ "Qt reads ", key, " as a number, or only whether it is set: ", quoted(value),
				               " does not say what it seems" }),
				         "write 1 to turn it on, and leave the variable out to turn it off" };
		return { };
	}

	Finding rounding(std::string_view key, std::string_view value)
	{
		static constexpr std::string_view names[] = { "round", "ceil", "floor", "roundpreferfloor",
		                                              "passthrough" };
		std::string folded(value);
		for (char &c : folded)
			c = (char)tolower((unsigned char)c);
		for (std::string_view n : names)
			if (folded == n)
				return { };
		return { cat({ "Qt reads ", key, " as one of Round, Ceil, Floor, RoundPreferFloor and "
		               "PassThrough, and ", quoted(value), " is none" }), "write one of them" };
	}

	Finding paths(std::string_view key, std::string_view value)
	{
		if (value.find(';') == std::string_view::npos)
			return { };
		return { cat({ "Qt reads ", key, " as directories separated by ':' here, so ';' is part of a "
		               "directory's name" }), "separate the directories with ':'" };
	}

	Finding syntax_problem(Variable const &v, std::string_view value)
	{
		switch (v.syntax) {
		case Syntax::TEXT:     return { };
		case Syntax::FLAG:     return flag(v.name, value);
		case Syntax::NUMBER:   return number(v.name, value);
		case Syntax::FACTORS:  return factors(v.name, value);
		case Syntax::ROUNDING: return rounding(v.name, value);
		case Syntax::RULES:    return rules(v.name, value);
		case Syntax::PATHS:    return paths(v.name, value);
		}
		return { };
	}

	bool upper_equal(std::string_view a, std::string_view b)
	{
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); i++)
			if (toupper((unsigned char)a[i]) != b[i])
				return false;
		return true;
	}
}


Finding qt_variable_problem(std::string_view key, std::string_view value)
{
	/* nearly every key is told apart at its first letters */
	if (key.size() < 3 || (toupper((unsigned char)key[0]) != 'Q'))
		return { };
	std::string_view const prefix = key.substr(0, 3);
	if (!upper_equal(prefix, "QT_") && !upper_equal(prefix, "QML"))
		return { };

	for (Variable const &v : variables)
		if (key == v.name)
			return syntax_problem(v, value);

	for (Variable const &v : variables) {
		if (upper_equal(key, v.name))
			return { cat({ "Qt reads ", v.name, " in capitals: variable names compare exactly, and Qt "
			               "never reads ", quoted(key) }), cat({ "write ", v.name }) };
		if (one_edit_apart(key, v.name))
			return { cat({ "Qt has no variable named ", quoted(key), ", so nothing reads it" }),
			         cat({ "did you mean ", v.name, "?" }) };
	}
	return { };
}
