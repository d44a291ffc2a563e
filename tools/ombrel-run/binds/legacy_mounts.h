#pragma once

/*
 * The mounts of mount_descriptors.h made with mount(2) alone, for kernels
 * and tools (valgrind) without the calls that work on descriptors.
 *
 * mount(2) given /proc/self/fd/N mounts on, from, or moves exactly the
 * object descriptor N holds, as the calls on descriptors do; what it
 * cannot do is hand back a descriptor of the mount it made. That mount
 * is found in /proc/self/mountinfo as the one made since (only the
 * launcher mounts in its namespace), opened again by its mount point
 * without following links, and refused unless what is opened there is
 * the root of that very mount. A mount that cannot be found so (another
 * mount stacked on it, or its path renamed meanwhile) ends the set-up.
 */

#include <string>

#include <ombrel-run/binds/mount_objects.h>

namespace legacy {

	Fd open_beneath(Fd const &dir, std::string const &name, bool same_mount);

	void bind_tree(Fd const &from, std::string const &from_what, Fd const &onto,
	               std::string const &onto_what, bool read_only);

	void move_tree(Fd const &mount, Fd const &onto, std::string const &what);

	Fd mount_on(Fd const &onto, File_system const &fs, std::string const &what);

	/* the mount whose root 'mount' refers to unmounted */
	void unmount(Fd const &mount);

	void make_read_only(Fd const &mount, std::string const &what);
}
