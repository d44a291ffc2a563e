#pragma once

/*
 * Presenting host files at other paths to the component
 *
 * The process moves into a private mount namespace (through a user
 * namespace when not run by root) whose file system is the host's plus
 * the binds. Paths that do not exist are made on a tmpfs laid over their
 * deepest existing ancestor, which shows that ancestor's entries as they
 * are, so nothing is created or changed on the host.
 */

#include <string>
#include <vector>

#include "options.h"

/* false and 'error' when the namespace or a bind cannot be made */
bool enter_namespace_with_binds(std::vector<Bind> const &binds, std::string &error);
