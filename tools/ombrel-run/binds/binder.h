#pragma once

/*
 * The component's view built bind by bind: each destination walked
 * (destination_walk.h), refused where it must be (bind_refusals.h), the
 * path that does not exist made in a cover (covers.h), and the source's
 * tree mounted on it (mount_descriptors.h)
 */

#include <ombrel-run/command_line/bind_option.h>
#include <ombrel-run/binds/covers.h>
#include <ombrel-run/files/fd.h>

class Binder
{
	private:

		Fd     _root;                  /* the component's root as built so far */
		bool   _root_covered = false;
		Covers _covers { };

		/* the part of the destination that does not exist made below the deepest that does */
		Fd _make_path(struct Destination_walk &walk, bool directory);

	public:

		Binder();

		/* 'src', the source of 'b' opened before any bind, mounted at its destination */
		void bind(Bind const &b, Fd const &src);

		/* the covered root becomes the root, the host's is let go */
		void finish();
};
