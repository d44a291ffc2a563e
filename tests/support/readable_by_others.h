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


/*
 * How to start a program as root, or as the unprivileged user 'nobody'
 * through setpriv: the command's prefix, or false and 'why' when it
 * cannot be done here ('artefacts' must then be readable by others)
 */
#include <initializer_list>
#include <unistd.h>
#include <vector>

inline bool user_prefix(bool unprivileged, std::initializer_list<std::string> artefacts,
                        std::vector<std::string> &prefix, std::string &why)
{
	bool const root = geteuid() == 0;
	if (!unprivileged) {
		why = "needs root";
		return root;
	}
	if (!root)
		return true;
	why = "setpriv is needed to drop root, and the artefacts must be readable by others";
	if (access("/usr/bin/setpriv", X_OK) != 0)
		return false;
	for (std::string const &p : artefacts)
		if (!readable_by_others(p))
			return false;
	prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
	return true;
}
