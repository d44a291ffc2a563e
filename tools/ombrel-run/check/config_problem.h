#pragma once

/* Why the reader refuses a configuration: what is wrong, and where */

#include <string>

struct Config_problem
{
	char const *at = nullptr;  /* where in the text, null when nowhere in particular */
	std::string message;
	std::string hint = "";   /* how to mend it, may be empty */
};

/*
 * Whether the text's first element is well-formed, the element the
 * component will be given; 'problem' says what is wrong and where
 */
bool check_config(char const *text, unsigned long len, Config_problem &problem);
