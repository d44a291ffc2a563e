#pragma once

/*
 * The isolated view's binds made by the launcher itself, where it may
 * mount: each source's mount copied, with the flags bubblewrap gives a
 * bind (read-only where asked, nosuid, nodev), onto its path in a tmpfs
 * of the launcher's own, with the /dev and /tmp bubblewrap makes; the
 * process that becomes bubblewrap makes that one tree, in a mount
 * namespace of its own, and bubblewrap binds it as the root.
 *
 * Run as root, each source's mount is copied from the descriptor opened
 * on the host; otherwise the namespace comes with a user namespace of the
 * user's own uid, in which each source is found again by its path and
 * refused unless it is the object that descriptor holds.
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

		struct Step
		{
			enum Kind { BIND, TMPFS, DEVICES, DIRECTORY } kind;
			std::string dst;
			Fd          source { };     /* BIND: the object opened on the host */
			std::string path { };       /* BIND: where the host shows it */
			bool        read_only = true;
		};

		struct Directory
		{
			std::string path;
			Fd          fd;
		};

		std::vector<Step>      _steps { };
		bool                   _privileged;
		unsigned long          _open_files;     /* the soft limit the process had, restored for bubblewrap */
		Fd                     _root { };
		std::vector<Directory> _made { };       /* directories made, file systems' roots first */

		Directory const &_directory(std::string const &path);
		Fd _mount_point(std::string const &dst, bool directory);
		void _mount(Fd tree, std::string const &dst, bool directory);
		void _devices(std::string const &dst);

	public:

		/* the path at which bubblewrap finds the tree, in the namespace make() enters, which
		 * no other process reaches */
		static constexpr char const *attached_at = "/tmp";

		/*
		 * Whether the launcher can make the tree: the kernel's mount calls
		 * on descriptors, a directory to attach it on, and CAP_SYS_ADMIN or
		 * a bubblewrap that is not set-uid (which runs in a user namespace
		 * of the user's as it does in one of its own)
		 */
		static bool possible();

		/* whether the launcher runs with CAP_SYS_ADMIN: the tree is then made from descriptors */
		bool privileged() const { return _privileged; }

		/*
		 * A tree of about 'entries' entries: each holds a descriptor until
		 * bubblewrap starts, so the limit on open files is raised as far as
		 * that needs and the hard limit allows
		 */
		explicit View_tree(size_t entries);

		/* the tree of 'source', which the host shows at 'path', at 'dst' */
		void bind(Fd source, std::string const &path, std::string const &dst, bool read_only);

		/* a private, empty tmpfs at 'dst' */
		void tmpfs(std::string const &dst);

		/* an empty directory at 'dst', to mount on */
		void directory(std::string const &dst);

		/*
		 * The /dev bubblewrap makes at 'dst': a tmpfs with the host's null,
		 * zero, full, random, urandom and tty (and the terminal of standard
		 * output as console), a devpts of its own, shm, and the links fd,
		 * stdin, stdout, stderr, core and ptmx
		 */
		void devices(std::string const &dst);

		/*
		 * In the child that becomes bubblewrap: a private mount namespace
		 * entered (namespace_binds.h), the tree made in it at
		 * 'attached_at' and made read-only.
		 * Throws Failure (binds/failure.h).
		 */
		void make();
};
