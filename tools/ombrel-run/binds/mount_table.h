#pragma once

/* The mounts of the process's mount namespace, from /proc/self/mountinfo */

#include <string>
#include <vector>

/* where each mount is, as seen from the process's root; false and 'error' when unreadable */
bool read_mount_points(std::vector<std::string> &points, std::string &error);
