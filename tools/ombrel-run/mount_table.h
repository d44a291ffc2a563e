#pragma once

/* The mounts of the process's mount namespace, from /proc/self/mountinfo */

#include <cstdint>
#include <string>
#include <vector>

struct Mount_entry
{
	uint64_t    id;
	uint64_t    parent;
	std::string mount_point;  /* as seen from the process's root, unescaped */
};

/* false and 'error' when the table cannot be read */
bool read_mount_table(std::vector<Mount_entry> &table, std::string &error);

