#pragma once

/*
 * What a value holds that a shell, a desktop file's Exec line, a systemd
 * unit or Windows would have replaced, and what an editor put in place of
 * ASCII: none of it is replaced here, every byte arrives as written. The
 * checks are pure, of one value, so each is tried on its own.
 */

#include <ombrel-run/check/finding.h>

#include <string>
#include <string_view>
#include <vector>


/* the value of an argument ('environment' false) or of an environment
 * entry, whose key is 'key' */
struct Written_value
{
	std::string_view value;
	bool             environment = false;
	std::string_view key { };
};

/* each habit 'v' shows (its 'what' follows "argv[1] is \"...\": "), once, in the order of the list in the .cc */
std::vector<Finding> command_line_habits(Written_value const &v);

/* argv[0] is the program's name: what is told when 'value' looks like an
 * option, or an empty text */
std::string program_name_problem(std::string_view value);
