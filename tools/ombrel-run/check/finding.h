#pragma once

/* What a check of one value or name finds: told by the caller, who knows
 * the place and the slot */

#include <string>

struct Finding
{
	std::string what;   /* the message, or empty: nothing found */
	std::string hint;   /* how to mend it */
	char const *kind = "";  /* its warning's kind, where the check's parts differ in it */
};
