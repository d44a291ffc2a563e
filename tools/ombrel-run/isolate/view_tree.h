#pragma once

/*
 * The isolated view's binds made by the launcher itself, where it may
 * mount: each source's mount copied from the descriptor opened on the
 * host, with the flags bubblewrap gives a bind (read-only where asked,
 * nosuid, nodev), onto its path in a tmpfs of the launcher's own; the
 * process that becomes bubblewrap attaches that one tree in a mount
 * namespace of its own, and bubblewrap binds it as the root.
 *
 * Two reasons not to hand bubblewrap each source: it finds a
 * descriptor's object again by the path the descriptor shows, and gives up
 * when a directory on that path was replaced meanwhile; and every bind it
 * makes reads the whole mount table again, which made the binds of a Qt
 * program's hundred objects the most of an isolated start.
 */

#include <string>
#include <vector>

#include <ombrel-run/files/fd.h>

class View_tree
{
	private:

		struct Mount
		{
			Fd tree;   /* detached until attached */
			Fd onto;   /* where in the tree */
		};

		struct Directory
		{
			std::string path;
			Fd          fd;
		};

		Fd                     _root;
		unsigned long          _open_files;     /* the soft limit the process had, restored for bubblewrap */
		std::vector<Mount>     _mounts { };     /* attached in this order */
		std::vector<Directory> _made { };       /* directories made, file systems' roots first */

		Directory const &_directory(std::string const &path);
		Fd _mount_point(std::string const &dst, bool directory);
		void _mount(Fd tree, std::string const &dst, bool directory);

	public:

		/* the path at which bubblewrap finds the tree, in the namespace attach() makes, which
		 * no other process reaches */
		static constexpr char const *attached_at = "/tmp";

		/*
		 * Whether the launcher can make the tree: with CAP_SYS_ADMIN, the
		 * kernel's mount calls on descriptors and a directory to attach it on
		 */
		static bool possible();

		/*
		 * An empty, read-only root until sealed, for about 'entries'
		 * entries: each holds two descriptors until attached, so the limit
		 * on open files is raised as far as that needs and the hard limit
		 * allows. Throws Failure (binds/failure.h).
		 */
		explicit View_tree(size_t entries);

		/* the tree of 'source' at 'dst' */
		void bind(Fd const &source, std::string const &dst, bool read_only, std::string const &what);

		/* a private, empty tmpfs at 'dst' */
		void tmpfs(std::string const &dst);

		/* an empty directory at 'dst', for the part inside to mount on */
		void directory(std::string const &dst);

		/*
		 * The /dev bubblewrap makes at 'dst': a tmpfs with the host's null,
		 * zero, full, random, urandom and tty (and the terminal of standard
		 * output as console), a devpts of its own, shm, and the links fd,
		 * stdin, stdout, stderr, core and ptmx
		 */
		void devices(std::string const &dst);

		/* the root made read-only, once everything is made in it */
		void seal();

		/*
		 * In the child that becomes bubblewrap: a mount namespace of its
		 * own, in which the host's mounts reach it and nothing made
		 * reaches the host, with the tree attached at 'attached_at';
		 * 0, or the errno of the step named by 'failed'
		 */
		int attach(char const *&failed) const;

};
