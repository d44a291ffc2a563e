#pragma once

/*
 * Mounts made and looked at through file descriptors, never through a
 * path resolved again: the means by which binds cannot be led astray
 */

#include <cstdint>
#include <string>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/files/fd.h>

/* the path by which the kernel resolves 'fd' to the object it holds */
std::string fd_path(Fd const &fd);

/* 'name' in the directory 'dir', never following a link of any kind */
Fd open_beneath(Fd const &dir, std::string const &name, uint64_t resolve = 0);

/* the id of the mount that holds what 'fd' refers to */
uint64_t mount_id(Fd const &fd);

/* a detached copy of the tree at 'from' with the mounts below it, read-only if asked */
Fd clone_tree(Fd const &from, bool read_only, std::string const &what);

/* what the mount of 'dir' forbids (set-user-ID, devices, execution), as mount attributes */
unsigned locked_attributes(Fd const &dir);

/* the detached 'tree' mounted on the object 'onto' refers to */
void attach(Fd const &tree, Fd const &onto, std::string const &what);

/* an option of the file-system context 'fs'; an empty value sets a flag */
void set_option(Fd const &fs, char const *key, std::string const &value, std::string const &what);

/* the file system 'fs' configures, made and mounted detached with 'attributes' */
Fd mount_new(Fd const &fs, unsigned attributes, std::string const &what);

/*
 * An empty file or directory 'name' made in 'dir' to mount on, moded
 * 0644 or 0755 whatever the umask; 'what' names it in messages
 */
Fd make_mount_point(Fd const &dir, std::string const &name, bool directory, std::string const &what);
