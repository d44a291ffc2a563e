#pragma once

/* The names in a directory, without "." and "..", sorted: listings that
 * tests compare before and after a run */

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

/* false when 'dir' cannot be listed */
inline bool sorted_entries(std::string const &dir, std::vector<std::string> &names)
{
	names.clear();
	DIR *d = opendir(dir.c_str());
	if (!d)
		return false;
	while (dirent const *e = readdir(d))
		if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
			names.push_back(e->d_name);
	closedir(d);
	std::sort(names.begin(), names.end());
	return true;
}
