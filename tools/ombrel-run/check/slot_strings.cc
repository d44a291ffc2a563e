#include <cstring>

#include <ombrel-run/check/built_string.h>
#include <ombrel-run/check/slot_string.h>
#include <ombrel-run/check/slot_strings.h>

namespace {

	std::string_view view(Ombrel::Xml_attribute::Value_text t) { return { t.start, t.len }; }

	/* the builder copies by C string rules: a string ends at its first NUL */
	std::string_view c_string(std::string_view s)
	{
		void const *const nul = memchr(s.data(), '\0', s.size());
		return nul ? s.substr(0, (size_t)((char const *)nul - s.data())) : s;
	}
}


Slot_strings::Slot_strings(size_t len)
{
	/* a string needs at least '<arg value=""/>' of the text */
	_entries.reserve(len / 15 + 1);
}


void Slot_strings::add(Ombrel::Xml_node const &node, Node_slot const &slot)
{
	/* a text that draws no warning holds no NUL, which is no printable
	 * character: most are taken whole at once */
	if (slot.vector() == Node_slot::ARGV) {
		std::string_view const value = view(slot.value);  /* the last 'value' wins */
		bool const quiet = ::draws_no_warning(value);
		std::string_view const text = quiet ? value : c_string(value);
		_entries.push_back({ text, { }, false, quiet || ::draws_no_warning(text) });
		return;
	}

	if (slot.keys == 1 && slot.values == 1) {
		std::string_view const key = view(slot.key), value = view(slot.value);
		bool const quiet_key = ::draws_no_warning(key);
		bool const plain_key = (quiet_key || !memchr(key.data(), '\0', key.size()))
		                    && !memchr(key.data(), '=', key.size());
		if (plain_key) {
			bool const quiet_value = ::draws_no_warning(value);
			std::string_view const text = quiet_value ? value : c_string(value);
			/* the joining '=' draws none */
			_entries.push_back({ key, text, true, quiet_key && (quiet_value || ::draws_no_warning(text)) });
			return;
		}
	}
	_made.push_front(slot_string(node, slot));
	_entries.push_back({ _made.front(), { }, false, ::draws_no_warning(_made.front()) });
}


std::string_view Slot_strings::key(size_t i) const
{
	Entry const &e = _entries[i];
	return e.pair ? e.text : e.text.substr(0, e.text.find('='));
}


std::string_view Slot_strings::whole(size_t i, std::string &buffer) const
{
	Entry const &e = _entries[i];
	if (!e.pair)
		return e.text;
	buffer.assign(e.text);
	buffer += '=';
	buffer.append(e.value);
	return buffer;
}
