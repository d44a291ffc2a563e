#pragma once

/*
 * The environment variables the component asked for and did not get.
 *
 * The launcher's process hosts the component, and the launcher exports
 * getenv and secure_getenv (platform/exports.map): every call of the
 * component's objects (Qt's qgetenv too) reaches the launcher's, which
 * asks the C library's and, while the names are noted, notes each name
 * that is not set. libc's own internal look-ups (setlocale's LANG, say)
 * do not pass through them.
 */

#include <cstddef>
#include <string>
#include <vector>

struct Asked_variable
{
	std::string name;
	bool        by_getenv = false, by_secure_getenv = false;
	bool        while_loading = false;  /* asked by a static constructor, before main's environment */
	bool        later = false;          /* asked once the configuration's environment was there */
};

/* from now on every name asked for and not set is noted */
void note_asked_variables();

/* the component's environment is in place from now on: what is asked
 * from here on is asked of the configuration's environment */
void note_environment_in_place();

/* the names noted, in the order they were first asked for; 'more' is the
 * number of further names that found no room */
std::vector<Asked_variable> missing_variables(size_t &more);
