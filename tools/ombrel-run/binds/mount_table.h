#pragma once

/* The mounts of the process's mount namespace, from /proc/self/mountinfo */

#include <cstdint>
#include <string>
#include <vector>

struct Mount_entry
{
	uint64_t    id;      /* as statx's STATX_MNT_ID gives it */
	uint64_t    parent;  /* the mount it is mounted on */
	std::string point;   /* where it is, as seen from the process's root */
};

/* every mount of the namespace; false when unreadable, errno says why */
bool read_mounts(std::vector<Mount_entry> &mounts);
