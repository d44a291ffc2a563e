#pragma once

/*
 * What only a string main receives shows, since every byte of a value
 * arrives as written: entity references, whitespace around a key or a
 * value, shell syntax, and bytes that are not UTF-8
 */

#include <string>

#include <ombrel-run/check/warnings.h>

/*
 * 'entry' is the string of 'slot' ("argv[0]", "environ[1]"), of the
 * sub-node at 'at'; an environment entry is KEY=VALUE. Bytes that are not
 * UTF-8 are told once per text, at the first string that holds them, with
 * the count of the others.
 */
struct Not_utf8
{
	unsigned long strings = 0;
	size_t        warning = ~(size_t)0;  /* its index in the diagnostics, when kept */
};

void tell_built_string(Warnings &w, Place const &at, std::string const &slot,
                       std::string const &entry, bool environment, Not_utf8 &not_utf8);

/* after the last string: the count of the others, added to the first's warning */
void tell_not_utf8_count(Warnings &w, Not_utf8 const &not_utf8);
