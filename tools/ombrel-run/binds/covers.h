#pragma once

/*
 * Covers: a tmpfs of the launcher's own laid over a directory of the
 * host, showing its entries, so that a path that does not exist can be
 * made in it without creating anything on the host
 */

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <ombrel-run/binds/mount_table.h>
#include <ombrel-run/files/fd.h>

class Covers
{
	private:

		std::vector<Fd>    _read_only { };  /* made read-only once their mount points are made */
		std::set<uint64_t> _mounts { };     /* covers made here, the only places written to */
		std::set<uint64_t> _host { };       /* the mounts there were before the first bind */
		std::set<std::string> _points { };  /* where the launcher mounted binds and covers */

		/*
		 * Whether 'm' is the launcher's: a mount made since the start at one
		 * of its mount points (a copy that a cover made entry by entry took
		 * along is the launcher's too, a host's mount at such a point is not)
		 */
		bool _ours(Mount_entry const &m) const;

		/* our mounts 'below' the directory 'dir' at 'path', which an overlay hides, moved onto 'cover' */
		void _move_ours_onto(Fd const &cover, Fd const &dir, std::string const &path,
		                     std::vector<Mount_entry> const &below);

	public:

		/* the mounts of the host noted before the first bind */
		Covers();

		/*
		 * A cover over the directory 'dir' at 'path', mounted on it: shows
		 * its entries and takes what is made in it on a tmpfs of ours. An
		 * overlay, whose cost does not depend on how many entries 'dir'
		 * has, where no mount of the host lies below and the file system
		 * allows one, with the launcher's own mounts below moved onto it;
		 * entry by entry otherwise.
		 */
		Fd cover(Fd const &dir, std::string const &path);

		/* a bind mounted at 'dst': no mount of the host */
		void note_bind(std::string const &dst);

		/* whether 'dir' lies in one of our covers */
		bool own(Fd const &dir) const;

		/* the covers of read-only directories made read-only again */
		void make_read_only();
};
