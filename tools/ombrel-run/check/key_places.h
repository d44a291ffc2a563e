#pragma once

/*
 * Where each environment key is set first, in twelve bytes a slot of an
 * open table: a configuration can hold an entry every few bytes, which a
 * map of nodes would take several times the text's size for. The keys
 * are views of the strings of the list they come from, which outlives
 * the table: a 'C_string_list' or a 'String_list', whatever gives the
 * entry at an index as a view.
 */

#include <cstdint>
#include <string_view>
#include <vector>

#include <ombrel-run/check/place.h>

template <typename ENTRIES>
class Key_places
{
	private:

		struct Slot
		{
			uint32_t entry = 0;          /* the entry's index + 1, 0: free */
			uint32_t line = 0, column = 0;
		};

		ENTRIES const    &_entries;
		std::vector<Slot> _slots;
		size_t            _mask;

		static std::string_view _key(std::string_view entry) { return entry.substr(0, entry.find('=')); }

		/* FNV-1a, written here: keys are short, and a call into the
		 * library's hash costs more than hashing them */
		static size_t _hash(std::string_view key)
		{
			uint64_t h = 0xcbf29ce484222325u;
			for (char const c : key)
				h = (h ^ (unsigned char)c) * 0x100000001b3u;
			return (size_t)(h ^ h >> 32);
		}

		static size_t _capacity(size_t entries)
		{
			size_t n = 16;
			while (n < 2 * entries)
				n *= 2;
			return n;
		}

	public:

		/* for the keys of 'entries', at most all of them; a text is shorter
		 * than 4 GiB, so indices, lines and columns take 32 bits */
		explicit Key_places(ENTRIES const &entries)
		: _entries(entries), _slots(_capacity(entries.size())), _mask(_slots.size() - 1) { }

		/*
		 * The key of entry 'index', set at 'at': where it was set first, or
		 * an unknown place if it is new, in which case 'at' becomes where
		 */
		Place first(size_t index, Place at)
		{
			std::string_view const key = _key(_entries[index]);
			for (size_t i = _hash(key) & _mask; ; i = (i + 1) & _mask) {
				Slot &s = _slots[i];
				if (s.entry == 0) {
					s = { (uint32_t)(index + 1), (uint32_t)at.line, (uint32_t)at.column };
					return { };
				}
				if (_key(_entries[s.entry - 1]) == key)
					return { s.line, s.column };
			}
		}
};
