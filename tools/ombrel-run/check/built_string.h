#pragma once

/*
 * What only a string main receives shows, since every byte of a value
 * arrives as written: entity references, whitespace around a key or a
 * value, shell syntax, and bytes that are not UTF-8
 */

#include <functional>
#include <string>
#include <string_view>

#include <ombrel-run/check/sub_node.h>
#include <ombrel-run/check/warnings.h>

/*
 * The slot a string takes ("argv[0]", "environ[1]") and the sub-node that
 * gives it: named and placed only in a warning, since few strings draw one
 */
struct String_slot
{
	Node_slot::Vector vector;
	unsigned long    index;
	char const      *at;        /* the '<' of the sub-node's start tag */
	Locator         &locator;   /* of the text, asked in document order */
	bool             from_option = false;  /* an --env entry, which has no place */

	std::string name() const
	{
		return Sub_node::slot(vector, index) + (from_option ? " (--env)" : "");
	}

	Place place() const { return from_option ? Place { } : locator.at(at); }
};

/*
 * 'entry' is the string of 'slot'; an environment entry is KEY=VALUE.
 * Bytes that are not UTF-8 are told once per text, at the first string
 * that holds them, with the count of the others: 'not_utf8' counts all
 * such strings of the text, asked only then, and holds whether they have
 * been told.
 */
struct Not_utf8
{
	std::function<unsigned long ()> strings;
	bool                            told = false;
};

void tell_built_string(Warnings &w, String_slot const &slot, std::string_view entry,
                       bool environment, Not_utf8 &not_utf8);

/* argv[0], 'value', which main takes for the program's name */
void tell_program_name(Warnings &w, String_slot const &slot, std::string_view value);

/*
 * Whether 'tell_built_string' tells nothing of 'entry', an environment
 * entry where 'environment' says so, seen at a glance: printable ASCII
 * without '&', '$', '~', '%', a single quote or a backslash, and without
 * whitespace but spaces inside a value that is no option, as nearly every
 * string is. The checks themselves are the meaning, this spares them; the
 * check fuzzer holds the two to each other.
 */
bool draws_no_warning(std::string_view entry, bool environment);

/* well-formed UTF-8: no stray continuation byte, no overlong form, no
 * surrogate, nothing above U+10FFFF */
bool valid_utf8(std::string_view s);
