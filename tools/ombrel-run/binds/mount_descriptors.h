#pragma once

/*
 * Mounts made and looked at through file descriptors, never through a
 * path resolved again: the means by which binds cannot be led astray.
 *
 * Made with the kernel's mount calls that work on descriptors (open_tree,
 * move_mount, fsopen, mount_setattr, openat2) where it has them; where
 * it lacks them (Linux before 5.12, or valgrind), with mount(2) on the
 * descriptors' /proc/self/fd paths to the same effect (legacy_mounts.h).
 */

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/mount_objects.h>
#include <ombrel-run/files/fd.h>

/* whether the kernel has the mount calls on descriptors (not before Linux 5.12, nor under valgrind) */
bool mount_calls_on_descriptors();

/* 'name' in the directory 'dir', never following a link of any kind, within its mount if asked */
Fd open_beneath(Fd const &dir, std::string const &name, bool same_mount = false);

/*
 * The tree at 'from' with the mounts below it mounted on the object
 * 'onto' refers to, read-only all the way down if asked; 'from_what' and
 * 'onto_what' name them in messages
 */
void bind_tree(Fd const &from, std::string const &from_what, Fd const &onto, std::string const &onto_what,
               bool read_only);

/*
 * The tree at 'from' with the mounts below it copied, detached, with the
 * mount attributes 'attributes' (MOUNT_ATTR_*) set all the way down; only
 * with the calls on descriptors
 */
Fd copy_tree(Fd const &from, std::string const &from_what, unsigned attributes);

/* a new file system 'fs', detached; only with the calls on descriptors */
Fd detached_file_system(File_system const &fs, std::string const &what);

/* the mount whose root 'mount' refers to, with the mounts on it, moved onto 'onto' */
void move_tree(Fd const &mount, Fd const &onto, std::string const &what);

/* a new file system 'fs' mounted on 'onto': its root */
Fd mount_on(Fd const &onto, File_system const &fs, std::string const &what);

/*
 * A new file system 'fs' of the launcher's own that the component never
 * sees: detached, or where the kernel cannot make one so, mounted on
 * 'onto' to be hidden by the next mount made there or let go of with
 * drop_aside
 */
Fd mount_aside(Fd const &onto, File_system const &fs, std::string const &what);
void drop_aside(Fd const &mount);

/* the one mount whose root 'mount' refers to made read-only */
void make_read_only(Fd const &mount, std::string const &what);

/*
 * An empty file or directory 'name' made in 'dir' to mount on, moded
 * 0644 or 0755 whatever the umask; 'what' names it in messages
 */
Fd make_mount_point(Fd const &dir, std::string const &name, bool directory, std::string const &what);
