#pragma once

/*
 * Where each environment key is set first, in a hash table of eight-byte
 * slots with open addressing and linear probing: a configuration can hold
 * an entry every few bytes, which a map of nodes would take several times
 * the text's size for. The keys
 * are views of the list they come from, which outlives the table and
 * gives the key of the entry at an index ('key(i)'). Positions are kept,
 * not places: only a key set again has its first one placed.
 */

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

template <typename ENTRIES>
class Key_places
{
	private:

		struct Slot
		{
			uint32_t entry = 0;   /* the entry's index + 1, 0: free */
			uint32_t at    = 0;   /* of its sub-node, in the text */
		};

		ENTRIES const    &_entries;
		char const *const _text;
		std::vector<Slot> _slots;
		size_t            _mask;

		/* eight bytes a step, each step multiplied and folded, written
		 * here: keys are short, and a call into the library's hash costs
		 * more than hashing them */
		static size_t _hash(std::string_view key)
		{
			uint64_t h = 0x9e3779b97f4a7c15u ^ key.size();
			auto const mix = [&h] (uint64_t w) { h = (h ^ w) * 0xff51afd7ed558ccdu; h ^= h >> 32; };
			size_t i = 0;
			for (; i + 8 <= key.size(); i += 8) {
				uint64_t w;
				memcpy(&w, key.data() + i, sizeof(w));
				mix(w);
			}
			uint64_t rest = 0;
			for (; i < key.size(); i++)
				rest = rest << 8 | (unsigned char)key[i];
			mix(rest);
			return (size_t)h;
		}

		static size_t _capacity(size_t entries)
		{
			size_t n = 16;
			while (n < 2 * entries)
				n *= 2;
			return n;
		}

	public:

		/* for the keys of 'entries', at most all of them, set by sub-nodes of
		 * 'text'; a text is shorter than 4 GiB, so indices and positions
		 * take 32 bits */
		Key_places(ENTRIES const &entries, char const *text)
		: _entries(entries), _text(text), _slots(_capacity(entries.size())), _mask(_slots.size() - 1) { }

		/*
		 * 'key', that of entry 'index', set by the sub-node at 'at': the
		 * sub-node that set it first, or null if it is new, in which case
		 * 'at' becomes that one
		 */
		char const *first(size_t index, std::string_view key, char const *at)
		{
			for (size_t i = _hash(key) & _mask; ; i = (i + 1) & _mask) {
				Slot &s = _slots[i];
				if (s.entry == 0) {
					s = { (uint32_t)(index + 1), (uint32_t)(at - _text) };
					return nullptr;
				}
				if (_entries.key(s.entry - 1) == key)
					return _text + s.at;
			}
		}
};
