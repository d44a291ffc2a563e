#pragma once

/*
 * Presenting host files at other paths to the component
 *
 * The process moves into a private mount namespace (through a user
 * namespace when not run by root) whose file system is the host's plus
 * the binds. Every path is walked once, component by component, without
 * following links, and mounts are made on the descriptors found. A path
 * that does not exist is made in an overlay laid over its deepest
 * existing directory, whose upper layer is a tmpfs of the launcher's own:
 * it shows that directory's entries and mounts, and whatever is made or
 * changed in it stays in the namespace. Nothing is created or changed on
 * the host.
 */

#include <string>
#include <vector>

#include <ombrel-run/command_line/bind_option.h>

/*
 * A mount namespace of the process's own, with a user namespace that maps
 * its user and group to themselves where asked (a process without
 * CAP_SYS_ADMIN needs one), all its mounts made private so that nothing
 * done in it reaches the host's. Throws Failure (failure.h).
 */
void enter_private_mount_namespace(bool with_user_namespace);

/* false and 'error' when the namespace or a bind cannot be made */
bool enter_namespace_with_binds(std::vector<Bind> const &binds, std::string &error);
