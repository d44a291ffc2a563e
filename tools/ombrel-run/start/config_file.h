#pragma once

/* Reading the component's configuration */

#include <string>
#include <vector>

/*
 * The whole file, or standard input for "-"; false and 'error' on
 * failure. A FIFO without a writer ends at once, empty. 'privileged':
 * the file is refused unless only root or the real user can change it
 * (config_trust.h); standard input is the caller's own choice.
 */
bool read_config(std::string const &path, std::vector<char> &text, std::string &error,
                 bool privileged = false);
