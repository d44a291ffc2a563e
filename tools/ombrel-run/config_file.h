#pragma once

/* Reading the component's configuration */

#include <string>
#include <vector>

/* the whole file, or standard input for "-"; false and 'error' on failure */
bool read_config(std::string const &path, std::vector<char> &text, std::string &error);
