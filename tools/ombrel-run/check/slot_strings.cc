/*
 * Keeps strings as views into the configuration text, which must therefore outlive the list. An
 * entry that two views cannot express gets a string of its own, and the accessors serve both
 * forms.
 */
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
	if (slot.vector() == Node_slot::ARGV) {
		_entries.push_back({ c_string(view(slot.value)), { }, false });  /* the last 'value' wins */
		return;
	}

	std::string_view const key = view(slot.key);
	// Key "a=b" with value "c" makes a=b=c, whose name is just "a", so the key's view would be
	// wrong; a NUL would end the string before the joining '='.
	bool const plain_key = !memchr(key.data(), '=', key.size()) && !memchr(key.data(), '\0', key.size());
	if (slot.keys == 1 && slot.values == 1 && plain_key) {
		_entries.push_back({ key, c_string(view(slot.value)), true });
		return;
	}
	// The entry views the list node's own string, which later insertions do not move.
	_made.push_front(slot_string(node, slot));
	_entries.push_back({ _made.front(), { }, false });
}


std::string_view Slot_strings::key(size_t i) const
{
	Entry const &e = _entries[i];
	return e.pair ? e.text : e.text.substr(0, e.text.find('='));
}


bool Slot_strings::draws_no_warning(size_t i) const
{
	/* the joining '=' draws none */
	Entry const &e = _entries[i];
	return ::draws_no_warning(e.text) && ::draws_no_warning(e.value);
}


// The result may point into 'buffer' and then lasts only until that changes.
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
