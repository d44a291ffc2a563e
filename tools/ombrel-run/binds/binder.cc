/*
 * Mounts each bind onto its destination, making missing mount points inside the launcher's own
 * covers. finish() comes after the last bind, since it makes the covers read-only and, if the root
 * itself was covered, changes to that new root.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/bind_refusals.h>
#include <ombrel-run/binds/binder.h>
#include <ombrel-run/binds/destination_walk.h>
#include <ombrel-run/binds/mount_descriptors.h>

Binder::Binder() : _root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC))
{
	if (!_root.valid())
		fail("cannot open '/'");
}


Fd Binder::_make_path(Destination_walk &walk, bool directory)
{
	Fd          dir  = std::move(walk.dir);
	std::string path = walk.path;

	if (!_covers.own(dir)) {
		dir = _covers.cover(dir, path.empty() ? "/" : path);
		// An empty path means the cover lies over '/' itself: later walks must start from it, and
		// finish() has to pivot into it.
		if (path.empty()) {
			_root = Fd(dup(dir.get()));
			_root_covered = true;
		}
	}
	for (size_t i = walk.found; i < walk.parts.size(); i++) {
		path += "/" + walk.parts[i];
		bool const last = i + 1 == walk.parts.size();
		if (!_covers.own(dir))
			refuse(outside_refusal(path));
		// Components before the last must be directories; the last follows the kind of the source.
		dir = make_mount_point(dir, walk.parts[i], !last || directory, "'" + path + "'");
	}
	return dir;
}


void Binder::bind(Bind const &b, Fd const &src)
{
	struct stat src_st;
	if (fstat(src.get(), &src_st) != 0)
		fail("--bind source '" + b.src + "'");

	Destination_walk walk = walk_destination(_root, b.dst);
	if (walk.complete()) {
		std::string const why = kind_refusal(b, walk.st, src_st);
		if (!why.empty())
			refuse(why);
	}
	Fd const onto = walk.complete() ? std::move(walk.dir)
	                                : _make_path(walk, S_ISDIR(src_st.st_mode));
	bind_tree(src, "'" + b.src + "'", onto, "'" + b.dst + "'", b.read_only);
	_covers.note_bind(b.dst);
}


void Binder::finish()
{
	_covers.make_read_only();

	if (!_root_covered)
		return;
	if (fchdir(_root.get()) != 0)
		fail("cannot enter the new root");
	// With '.' for both arguments the old root ends up stacked on the new one, so detaching '.'
	// next removes the old.
	if (syscall(SYS_pivot_root, ".", ".") != 0)
		fail("cannot change to the new root");
	if (umount2(".", MNT_DETACH) != 0)
		fail("cannot let go of the old root");
	if (chdir("/") != 0)
		fail("cannot enter the new root");
}
