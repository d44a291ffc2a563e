#pragma once

/*
 * What only a string main receives shows, since every byte of a value
 * arrives as written: entity references, whitespace around a key or a
 * value, shell syntax, and bytes that are not UTF-8
 */

#include <string>
#include <string_view>

#include <ombrel-run/check/warnings.h>

/*
 * 'entry' is the string of 'slot' ("argv[0]", "environ[1]"), of the
 * sub-node at 'at'; an environment entry is KEY=VALUE. Bytes that are not
 * UTF-8 are told once per text, at the first string that holds them,
 * with the count of the others: 'not_utf8' holds the count of all such
 * strings, known beforehand, and whether they have been told.
 */
struct Not_utf8
{
	unsigned long strings = 0;
	bool          told    = false;
};

void tell_built_string(Warnings &w, Place const &at, std::string const &slot,
                       std::string_view entry, bool environment, Not_utf8 &not_utf8);

/* well-formed UTF-8: no stray continuation byte, no overlong form, no
 * surrogate, nothing above U+10FFFF */
bool valid_utf8(std::string_view s);
