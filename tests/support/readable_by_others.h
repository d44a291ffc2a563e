#pragma once

/* Whether a user without rights of its own, such as 'nobody', can reach
 * and read 'path': the tests that start the launcher as such a user ask */

#include <string>
#include <sys/stat.h>

inline bool readable_by_others(std::string path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IROTH))
		return false;
	while ((path = path.substr(0, path.rfind('/'))).size())
		if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
			return false;
	return true;
}

