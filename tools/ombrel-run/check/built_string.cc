#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <ombrel-run/check/built_string.h>
#include <ombrel-run/check/command_line_habits.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/message.h>

namespace {

	/* the first entity or character reference in 's', or an empty view */
	std::string_view next_reference(std::string_view s, size_t &from)
	{
		// A '&' that no name and ';' follow is passed over, and the search goes on behind it: in
		// "a&b &lt;" the first '&' stops at the space, and "&lt;" is returned with 'from' at 8,
		// the end.
		for (size_t amp = s.find('&', from); amp != std::string::npos; amp = s.find('&', amp + 1)) {
			size_t i = amp + 1;
			while (i < s.size() && (isalnum((unsigned char)s[i]) || s[i] == '#'))
				i++;
			if (i > amp + 1 && i < s.size() && s[i] == ';') {
				from = i + 1;
				return s.substr(amp, i + 1 - amp);
			}
		}
		from = s.size();
		return { };
	}

	bool is_quote_reference(std::string_view r)
	{
		return r == "&quot;" || r == "&#34;" || r == "&#x22;" || r == "&#X22;";
	}

	void tell_references(Warnings &w, String_slot const &slot, std::string_view entry)
	{
		bool any = false, quote = false, other = false;
		size_t from = 0;
		for (std::string_view r; !(r = next_reference(entry, from)).empty(); ) {
			any = true;
			(is_quote_reference(r) ? quote : other) = true;
		}
		if (!any)
			return;

		/* a '"' ends the value, so no way of writing one is left */
		char const *const hint = !quote ? "write the characters themselves"
		                       : other  ? "write the characters themselves; a value cannot contain '\"', "
		                                  "which would end it"
		                                : "a value cannot contain '\"', which would end it: "
		                                  "leave it out, or pass the text in another way";
		w.warn("entity-reference", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry),
		                           ": entity references arrive as written, not decoded" }), hint);
	}

	bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

	void tell_whitespace(Warnings &w, String_slot const &slot, std::string_view entry,
	                     std::string_view key, std::string_view value, bool environment)
	{
		if (environment && !key.empty()
		 && std::any_of(key.begin(), key.end(), [] (char c) { return space(c); }))
			w.warn("whitespace", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry), ": the key ", quoted(key),
			                           " holds whitespace, which is part of the variable's name" }),
			       "remove the whitespace inside the quotes of 'key'");

		if (value.empty() || (!space(value.front()) && !space(value.back())))
			return;
		char const *const where = space(value.front()) && space(value.back()) ? "begins and ends"
		                        : space(value.front()) ? "begins" : "ends";
		w.warn("whitespace", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry), ": the value ", where,
		                           " with whitespace, which arrives as written" }),
		       slot.from_option ? "remove the whitespace from the option if it is not meant"
		                        : "remove the whitespace inside the quotes of 'value' if it is not meant");
	}

	void tell_habits(Warnings &w, String_slot const &slot, std::string_view entry,
	                 std::string_view key, std::string_view value, bool environment)
	{
		for (Finding const &h : command_line_habits({ value, environment, key }))
			w.warn(h.kind, slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry), ": ", h.what }), h.hint);
	}
}


void tell_built_string(Warnings &w, String_slot const &slot, std::string_view entry,
                       bool environment, Not_utf8 &not_utf8)
{
	size_t const equals = environment ? entry.find('=') : std::string::npos;
	std::string_view const key   = environment ? std::string_view(entry).substr(0, equals) : std::string_view();
	std::string_view const value = !environment ? std::string_view(entry)
	                             : equals == std::string::npos ? std::string_view()
	                                                           : std::string_view(entry).substr(equals + 1);

	tell_references(w, slot, entry);
	tell_whitespace(w, slot, entry, key, value, environment);
	tell_habits(w, slot, entry, key, value, environment);

	if (not_utf8.told || valid_utf8(entry))
		return;
	not_utf8.told = true;
	unsigned long const others = not_utf8.strings() - 1;
	std::string const more = !others ? "" : cat({ others == 1 ? " (nor is " : " (nor are ",
	                                              std::to_string(others), " more ",
	                                              others == 1 ? "string" : "strings", ")" });
	w.warn("not-utf8", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry), ": it is not UTF-8, and its bytes "
	                           "arrive as written, not converted", more }), "save the configuration as UTF-8");
}


void tell_program_name(Warnings &w, String_slot const &slot, std::string_view value)
{
	std::string const problem = program_name_problem(value);
	if (!problem.empty())
		w.warn("program-name", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(value), ": ", problem }),
		       "give the program's name first, as <arg value=\"app\"/>, and the option after it");
}


namespace {

#if defined(__SSE2__)
	/* whether none of the 16 bytes of 'v' is one 'draws_no_warning' looks
	 * at twice: all are printable ASCII but '&', '$', '~', '%', a single
	 * quote, a backslash and the space */
	inline __attribute__((always_inline)) bool quiet_16(__m128i v)
	{
		/* signed: the bytes outside ASCII are below '!'; above '}' are '~' and DEL */
		__m128i const outside = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('!')), _mm_cmpgt_epi8(v, _mm_set1_epi8('}')));
		/* '$', '%', '&' and the single quote are 0x24 to 0x27 */
		__m128i const loud = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8((char)0xfc)), _mm_set1_epi8('$')),
		                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
		return !_mm_movemask_epi8(_mm_or_si128(outside, loud));
	}

	uint64_t word_at(char const *p)
	{
		uint64_t w;
		memcpy(&w, p, sizeof(w));
		return w;
	}

	/*
	 * Whether 'entry' is all quiet bytes, 16 at a time, the last 16 (or
	 * two words of a shorter entry) overlapping those before, the last
	 * two blocks tested without a loop: true only
	 * where the table below finds the same. False leaves it to the table.
	 */
	bool quiet_at_a_glance(std::string_view entry)
	{
		char const *const p = entry.data();
		size_t const n = entry.size();
		if (n < 8)
			return false;
		if (n < 16)
			return quiet_16(_mm_set_epi64x((long long)word_at(p + n - 8), (long long)word_at(p)));
		size_t i = 0;
		for (; i + 32 < n; i += 16)
			if (!quiet_16(_mm_loadu_si128((__m128i const *)(p + i))))
				return false;
		__m128i const first = _mm_loadu_si128((__m128i const *)(p + i));
		__m128i const last  = _mm_loadu_si128((__m128i const *)(p + n - 16));
		return quiet_16(first) && quiet_16(last);
	}
#else
	bool quiet_at_a_glance(std::string_view) { return false; }
#endif

	/* the meaning, and where the glance is not sure */
	__attribute__((noinline)) bool draws_no_warning_by_table(std::string_view entry, bool environment)
	{
		/* none of the bytes the checks look for: whitespace and control codes,
		 * '&', '$', '~', '%', a single quote, a backslash, none outside
		 * ASCII; but a space inside a value, as many values hold, which draws
		 * nothing unless an option and its value may share an argument */
		enum : uint8_t { LOUD = 0, QUIET = 1, SPACE = QUIET | 2 };
		static constexpr auto kind = [] {
			std::array<uint8_t, 256> k { };
			for (int c = '!'; c <= '~'; c++)
				k[c] = c != '&' && c != '$' && c != '~' && c != '%' && c != '\'' && c != '\\' ? QUIET : LOUD;
			k[' '] = SPACE;
			return k;
		}();

		/* every byte looked at, without a branch a byte: nearly all are quiet */
		uint8_t all = QUIET, any = 0;
		for (char const c : entry) {
			all &= kind[(unsigned char)c];
			any |= kind[(unsigned char)c];
		}
		if (!(all & QUIET))
			return false;
		if (!(any & 2))
			return true;

		/* read as an argument or as an environment entry: a space neither in a
		 * key nor at a value's ends; an environment entry without '=' (a NUL
		 * in its key ended it) is a key alone */
		size_t const equals = entry.find('=');
		if (equals == std::string_view::npos)
			return entry.front() != ' ' && entry.front() != '-' && entry.back() != ' ' && !environment;
		return entry.front() != ' ' && entry.front() != '-' && entry.back() != ' '
		    && entry.substr(0, equals).find(' ') == std::string_view::npos
		    && equals + 1 < entry.size() && entry[equals + 1] != ' ';
	}
}


bool draws_no_warning(std::string_view entry, bool environment)
{
	return quiet_at_a_glance(entry) || draws_no_warning_by_table(entry, environment);
}


bool valid_utf8(std::string_view s)
{
	/* ASCII, nearly every string, at once */
	unsigned char high = 0;
	// The bytes are or-ed together, so the top bit of 'high' is set if any byte has it.
	for (char c : s)
		high |= (unsigned char)c;
	if (high < 0x80)
		return true;

	for (size_t i = 0; i < s.size(); ) {
		unsigned char const c = (unsigned char)s[i];
		// The lead byte's high bits give the length of the sequence; 0 stands for a stray
		// continuation byte or a lead no sequence starts with.
		size_t const n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
		if (n == 0 || i + n > s.size())
			return false;
		// The mask drops the length bits: for n = 2 it is 0x1f, so 0xc3 0xa9 gives 3, then 3 << 6
		// | 0x29 = 0xe9.
		unsigned long cp = n == 1 ? c : c & (0x7f >> n);
		for (size_t k = 1; k < n; k++) {
			unsigned char const d = (unsigned char)s[i + k];
			if ((d & 0xc0) != 0x80)
				return false;
			cp = cp << 6 | (d & 0x3f);
		}
		// The smallest code point that needs n bytes. 0xc0 0x80 decodes to 0, below 0x80, and is
		// refused as overlong.
		static unsigned long const least[] = { 0, 0, 0x80, 0x800, 0x10000 };
		if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
			return false;
		i += n;
	}
	return true;
}
