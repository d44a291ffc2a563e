#pragma once

/* Reading and checking the component's configuration */

#include <string>
#include <vector>

/* the whole file, or standard input for "-"; false and 'error' on failure */
bool read_config(std::string const &path, std::vector<char> &text, std::string &error);

/*
 * Whether the text's first element is well-formed, the element the
 * component will be given; 'error' says what is wrong and where
 */
bool check_config(std::vector<char> const &text, std::string &error);
