#pragma once

/* Loading a component and calling its entry point */

#include <string>
#include <sys/stat.h>

#include <platform/libc_env.h>

#include <ombrel-run/files/failure.h>

/* a loaded component's entry point, Libc::Component::construct(Libc::Env&) */
using Component_entry = void (*)(Libc::Env &);

/*
 * Find the component's file as a start does, following links: 0 and
 * 'st', or the exit status and 'error' when it does not exist (127) or
 * is a directory (126)
 */
int find_component(std::string const &path, struct stat &st, std::string &error);

/*
 * Load the component with every symbol bound now, and with it every
 * library it needs, as the host's loader finds them: done before any
 * bind, so that no bind can choose the code that runs. 0 and 'entry', or
 * the exit status and 'error' when it cannot be started.
 */
int load_component(std::string const &path, Component_entry &entry, std::string &error);

/*
 * Call the entry point with 'env'. Returns only when the component
 * returned from it (0) or an exception left it (its exit status, with
 * 'error').
 */
int run_component(Component_entry entry, Libc::Env &env, std::string &error);
