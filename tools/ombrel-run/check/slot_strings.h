#pragma once

/*
 * Main's strings as a normal run's check reads them, in place in the
 * configuration's text: an argument is its value's text, an environment
 * entry its key's and its value's, joined by '=' only when asked for. A
 * start checks them and shows none, so none is copied, unless the texts
 * cannot show it so (several keys or values, a '=' or NUL in the key):
 * that one is made by 'slot_string', the plain meaning.
 */

#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

#include <builder/node_slot.h>

class Slot_strings
{
	private:

		/* 'text', or 'text' '=' 'value' */
		struct Entry
		{
			std::string_view text, value;
			bool             pair;
		};

		std::vector<Entry>            _entries { };
		std::forward_list<std::string> _made    { };   /* nodes stay where they are */

	public:

		/* for the sub-nodes of a text of 'len' bytes */
		explicit Slot_strings(size_t len = 0);

		/* the string of 'node', whose 'slot' takes a slot of this list's vector */
		void add(Ombrel::Xml_node const &node, Node_slot const &slot);

		size_t size()  const { return _entries.size(); }
		bool   empty() const { return _entries.empty(); }

		/* of an environment entry: what comes before its first '=' */
		std::string_view key(size_t i) const;

		/* whether 'tell_built_string' tells nothing of it, at a glance */
		bool draws_no_warning(size_t i) const;

		/* the whole string, in 'buffer' if it has to be joined */
		std::string_view whole(size_t i, std::string &buffer) const;
};
