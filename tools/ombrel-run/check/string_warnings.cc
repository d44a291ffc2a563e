#include <algorithm>

#include <ombrel-run/check/built_string.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/key_places.h>
#include <ombrel-run/check/loader_variables.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/qt_variables.h>
#include <ombrel-run/check/string_warnings.h>

namespace {

	/* the environment entries as 'Key_places' reads them */
	struct Keys
	{
		C_string_list const &list;

		size_t size() const { return list.size(); }

		static std::string_view key_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

		std::string_view key(size_t i) const { return key_of(list[i]); }
	};

	/* an environment key set again by the sub-node at 'at', first by the one at 'first' */
	struct Key_again
	{
		char const *at, *first;
		size_t      index;     /* of the entry */
	};

	/*
	 * The keys set again, each the last warning of its sub-node's, so told
	 * after the other warnings of the strings: the first places are found
	 * in one pass in document order, and only for these
	 */
	void tell_keys_set_again(Warnings &w, std::vector<Key_again> const &again, Keys const &keys,
	                         char const *text, unsigned long len)
	{
		if (again.empty())
			return;
		std::vector<char const *> firsts;
		for (Key_again const &a : again)
			firsts.push_back(a.first);
		std::sort(firsts.begin(), firsts.end());
		firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
		std::vector<Place> first_places;
		Locator locator(text, len);
		for (char const *first : firsts)
			first_places.push_back(locator.at(first));

		Locator here(text, len);
		for (Key_again const &a : again) {
			Place const at = here.at(a.at);
			if (w.counts_only("key-set-again", at))
				continue;
			size_t const f = (size_t)(std::lower_bound(firsts.begin(), firsts.end(), a.first) - firsts.begin());
			w.warn("key-set-again", at, cat({ "the key ", quoted(keys.key(a.index)), " is set again, first at ",
			                            place_text(first_places[f]), ": getenv returns the first, while "
			                            "env(1) and shells take the last" }));
		}
	}

	/* a variable of Qt's own, misspelt or in a syntax Qt does not read */
	void tell_qt_variable(Warnings &w, String_slot const &slot, std::string_view entry, std::string_view key)
	{
		if (key.empty() || (key[0] != 'Q' && key[0] != 'q'))
			return;  /* nearly every key, at a glance */
		std::string_view const value = entry.substr(std::min(entry.size(), key.size() + 1));
		Finding const f = qt_variable_problem(key, value);
		if (!f.what.empty())
			w.warn("qt-variable", slot.place(), cat({ slot.name(), " is ", quoted_excerpt(entry), ": ", f.what }), f.hint);
	}

	/* the strings that are not UTF-8, counted only when one is found */
	Not_utf8 not_utf8_among(C_string_list const &argv, C_string_list const &environ)
	{
		return { [a = &argv, e = &environ] {
			unsigned long n = 0;
			for (C_string_list const *strings : { a, e })
				for (size_t i = 0; i < strings->size(); i++)
					n += !valid_utf8((*strings)[i]);
			return n; } };
	}

	/*
	 * The entries of the command line: what they do is told as of the
	 * configuration's; a key the configuration sets already is told at
	 * the configuration's entry, which getenv finds first
	 */
	void check_options(Warnings &w, Sub_node_list const &nodes, C_string_list const &environ,
	                   unsigned long from_options, Not_utf8 &not_utf8, Locator &locator)
	{
		size_t const configured = environ.size() - from_options;
		Keys const keys { environ };
		for (size_t i = configured; i < environ.size(); i++) {
			String_slot const slot { Node_slot::ENVP, i, nullptr, locator, true };
			std::string_view const entry = environ[i], key = Keys::key_of(entry);
			if (!draws_no_warning(entry, true))
				tell_built_string(w, slot, entry, true, not_utf8);
			tell_code_loading_variable(w, slot, key, false);
			tell_qt_variable(w, slot, entry, key);

			size_t first = 0;
			while (first < i && keys.key(first) != key)
				first++;
			if (first == i)
				continue;
			if (first >= configured) {
				w.warn("key-set-again", slot.place(), cat({ slot.name(), " sets ", quoted(key), " again, after environ[",
				                           std::to_string(first), "] (--env): getenv returns the first, "
				                           "while env(1) and shells take the last" }), "give the key once");
				continue;
			}
			Place at { };
			for (Sub_node_list::Walk walk(nodes); !walk.done(); ) {
				Sub_node_list::Slotted const s = walk.next();
				if (s.vector == Node_slot::ENVP && s.index == first) {
					at = locator.at(s.at);
					break;
				}
			}
			w.warn("key-set-again", at, cat({ "environ[", std::to_string(first), "] sets ", quoted(key), ", which --env ",
			                 quoted(entry), " sets again after it, and getenv returns the first" }),
			       "leave the key out of the configuration for --env to set it");
		}
	}
}


void check_strings(Warnings &w, Sub_node_list const &nodes, C_string_list const &argv,
                   C_string_list const &environ, unsigned long from_options,
                   char const *text, unsigned long len, bool privileged)
{
	Keys const keys { environ };
	Key_places places(keys, text);
	std::vector<Key_again> again;
	Not_utf8 not_utf8 = not_utf8_among(argv, environ);
	Locator locator(text, len);
	size_t const configured = environ.size() - from_options;
	for (Sub_node_list::Walk walk(nodes); !walk.done(); ) {
		Sub_node_list::Slotted const n = walk.next();
		if (n.vector == Node_slot::NONE)
			continue;
		bool const arg = n.vector == Node_slot::ARGV;
		C_string_list const &strings = arg ? argv : environ;
		if (n.index >= (arg ? strings.size() : configured))
			continue;

		String_slot const slot { n.vector, n.index, n.at, locator };
		std::string_view const entry = strings[n.index];
		if (arg && n.index == 0)
			tell_program_name(w, slot, entry);
		if (!draws_no_warning(entry, !arg))
			tell_built_string(w, slot, entry, !arg, not_utf8);
		if (arg)
			continue;

		std::string_view const key = Keys::key_of(entry);
		tell_code_loading_variable(w, slot, key, privileged);
		tell_qt_variable(w, slot, entry, key);
		if (key.empty())
			w.warn("empty-key", slot.place(), cat({ slot.name(), " is ", quoted(entry), ": its key is empty" }));
		else if (char const *const first = places.first(n.index, key, n.at))
			again.push_back({ n.at, first, n.index });
	}
	tell_keys_set_again(w, again, keys, text, len);
	check_options(w, nodes, environ, from_options, not_utf8, locator);
}
