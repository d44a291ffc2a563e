#pragma once

/* Whether a user without rights of its own, such as 'nobody', can reach
 * and read 'path': the tests that start the launcher as such a user ask */

#include <string>
#include <sys/stat.h>

/* 'path' itself when others cannot read it, else the first directory
 * above it that they cannot search; empty when they reach it */
inline std::string closed_to_others(std::string path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IROTH))
		return path;
	while ((path = path.substr(0, path.rfind('/'))).size())
		if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
			return path;
	return "";
}

inline bool readable_by_others(std::string const &path) { return closed_to_others(path).empty(); }

/* the one reason the tests give when the build is out of other users' reach */
inline std::string closed_to_others_reason(std::string const &path)
{
	return "the build tree is out of other users' reach (" + closed_to_others(path) + " is closed to "
	       "them, as a 0700 home is): no test starts the launcher as another user";
}
