#pragma once

/* Reading and checking the component's configuration */

#include <string>
#include <vector>

/* the whole file, or standard input for "-"; false and 'error' on failure */
bool read_config(std::string const &path, std::vector<char> &text, std::string &error);

struct Config_problem
{
	char const *at = nullptr;  /* where in the text, null when nowhere in particular */
	std::string message;
};

/*
 * Whether the text's first element is well-formed, the element the
 * component will be given; 'problem' says what is wrong and where
 */
bool check_config(char const *text, unsigned long len, Config_problem &problem);
