#pragma once

/*
 * The system calls an isolated component is refused, beyond what having
 * no capability refuses it: those whose objects the kernel does not keep
 * apart by namespace, so that a component running as root would reach
 * the host's through them. bubblewrap installs the filter right before it
 * starts the launcher's part inside, which the filter binds too.
 */

#include <string>

/*
 * The filter compiled for the kernel, in a sealed memory file at offset
 * 0 (for bubblewrap's --seccomp), or -1 and 'error'
 */
int system_call_filter(std::string &error);
