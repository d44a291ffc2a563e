#pragma once

/*
 * Environment variables that make a process load code, or read files, that
 * their value names. A configuration is as powerful as the environment of
 * whoever runs the launcher, so these are told: in a privileged run they
 * choose what runs with its rights (glibc removes them from the
 * environment of privileged programs for that reason; Qt's plug-in and
 * import paths do the same for Qt). The loader's own LD_ variables are
 * read only when a process starts, so they never act on the component
 * itself: told in every run, since people expect otherwise.
 */

#include <string_view>

#include <ombrel-run/check/built_string.h>

/* the warning, if any, for the <env> of 'slot', which sets 'key' */
void tell_code_loading_variable(Warnings &w, String_slot const &slot, std::string_view key,
                                bool privileged);
