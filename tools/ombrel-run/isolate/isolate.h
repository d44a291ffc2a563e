#pragma once

/*
 * --isolate: the component's part of the launcher runs again inside
 * bubblewrap, in a root that holds only what isolated_view.h lists, in
 * PID, IPC and UTS namespaces of its own, in a session of its own,
 * without capabilities, with no_new_privs, with the kernel's settings of
 * /proc read-only and under the system call filter of
 * system_call_filter.h (with --no-network also in a network namespace of
 * its own).
 *
 * The launcher reads and checks the configuration and opens every
 * source, the log and bubblewrap itself once, on the host; the part
 * inside receives the configuration and the log as descriptors.
 */

#include <string>
#include <vector>

#include <ombrel-run/files/bubblewrap_path.h>
#include <ombrel-run/command_line/options.h>


/*
 * Starts the component isolated and waits for it: its exit status, or
 * the launcher's (125, 126, 127) with a message on standard error.
 * 'config' is the checked text or null, 'log_fd' the log's file or -1.
 */
int run_isolated(Options const &options, std::vector<char> const *config, int log_fd);

/* what the isolated component will see, one entry a line, for --check */
bool isolated_view_lines(Options const &options, std::vector<std::string> &lines,
                         std::string &error);

/* whether the command line is that of the part inside bubblewrap */
bool is_isolated_part(int argc, char **argv);

/* the part inside: starts the component and returns its status */
int run_isolated_part(int argc, char **argv);
