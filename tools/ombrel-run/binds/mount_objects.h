#pragma once

/*
 * What both ways of mounting (mount_descriptors.h, legacy_mounts.h) build
 * on: the file systems the launcher makes, and what it tells of the
 * objects its descriptors hold
 */

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <ombrel-run/files/fd.h>

/* a file system to make: its type, its options (an empty value is a flag), its mount attributes */
struct File_system
{
	std::string type;
	std::vector<std::pair<std::string, std::string>> options;
	unsigned attributes;
};

/* the path by which the kernel resolves 'fd' to the object it holds */
std::string fd_path(Fd const &fd);

/* the id of the mount that holds what 'fd' refers to */
uint64_t mount_id(Fd const &fd);

/* what the mount of 'dir' forbids (set-user-ID, devices, execution), as mount attributes */
unsigned locked_attributes(Fd const &dir);
