#include <ombrel-run/check/look_alikes.h>

namespace {

	/* those Unicode's list of confusable characters pairs with '"', '\'',
	 * '-' and ' ', as keyboards and editors make them */
	constexpr Look_alike look_alikes[] = {
		{ "\u201c", "U+201C", "curly quotes",               '"', "\u201d" },
		{ "\u201d", "U+201D", "curly quotes",               '"', "\u201d" },
		{ "\u201e", "U+201E", "curly quotes",               '"', "\u201d" },
		{ "\u201f", "U+201F", "curly quotes",               '"', "\u201d" },
		{ "\u2018", "U+2018", "curly quotes",               '"', "\u2019" },
		{ "\u2019", "U+2019", "curly quotes",               '"', "\u2019" },
		{ "\u201a", "U+201A", "curly quotes",               '"', "\u2019" },
		{ "\u201b", "U+201B", "curly quotes",               '"', "\u2019" },
		{ "\u00ab", "U+00AB", "guillemets",                 '"', "\u00bb" },
		{ "\u00bb", "U+00BB", "guillemets",                 '"', "\u00ab" },
		{ "\u2039", "U+2039", "guillemets",                 '"', "\u203a" },
		{ "\u203a", "U+203A", "guillemets",                 '"', "\u2039" },
		{ "\u2033", "U+2033", "double primes",              '"', "\u2033" },
		{ "\u2032", "U+2032", "primes",                     '"', "\u2032" },
		{ "\u00b4", "U+00B4", "acute accents",              '"', "\u00b4" },
		{ "`",      "U+0060", "backquotes",                 '"', "`"      },
		{ "\uff02", "U+FF02", "full-width quotes",          '"', "\uff02" },
		{ "\uff07", "U+FF07", "full-width quotes",          '"', "\uff07" },
		{ "\u2010", "U+2010", "a hyphen",                   '-', "" },
		{ "\u2011", "U+2011", "a non-breaking hyphen",      '-', "" },
		{ "\u2012", "U+2012", "a figure dash",              '-', "" },
		{ "\u2013", "U+2013", "an en dash",                 '-', "" },
		{ "\u2014", "U+2014", "an em dash",                 '-', "" },
		{ "\u2015", "U+2015", "a horizontal bar",           '-', "" },
		{ "\u2212", "U+2212", "a minus sign",               '-', "" },
		{ "\u00a0", "U+00A0", "a no-break space",           ' ', "" },
		{ "\u2007", "U+2007", "a figure space",             ' ', "" },
		{ "\u202f", "U+202F", "a narrow no-break space",    ' ', "" },
		{ "\u200b", "U+200B", "a zero-width space",         ' ', "" },
		{ "\u2060", "U+2060", "a word joiner",              ' ', "" },
		{ "\ufeff", "U+FEFF", "a zero-width no-break space", ' ', "" },
	};
}


Look_alike const *look_alike_at(std::string_view s)
{
	/* every one but the backquote begins with a byte above 0x7f */
	if (s.empty() || ((unsigned char)s[0] < 0x80 && s[0] != '`'))
		return nullptr;
	for (Look_alike const &l : look_alikes)
		if (s.starts_with(l.bytes))
			return &l;
	return nullptr;
}
