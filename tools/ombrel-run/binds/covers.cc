#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ombrel-run/binds/covers.h>
#include <ombrel-run/binds/mount_descriptors.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/binds/mount_table.h>

namespace {

	/* the mounts that lie below 'path' */
	std::vector<Mount_entry> mounts_below(std::string const &path)
	{
		std::vector<Mount_entry> mounts;
		if (!read_mounts(mounts))
			fail("cannot read /proc/self/mountinfo");

		std::vector<Mount_entry> below;
		for (Mount_entry &m : mounts)
			if (is_below(m.point, path))
				below.push_back(std::move(m));
		return below;
	}

	/* how the kernel says that an overlay cannot lie on a directory or cannot be made here */
	bool overlay_refused(int error)
	{
		return error == EINVAL || error == EPERM || error == EACCES || error == ENODEV
		    || error == EOPNOTSUPP || error == ELOOP;
	}

	/* a tmpfs of ours, moded like 'like' */
	File_system tmpfs_like(struct stat const &like)
	{
		char mode[16];
		snprintf(mode, sizeof(mode), "%o", like.st_mode & 07777);
		return { "tmpfs", { { "mode", mode } }, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV };
	}

	/* the root of a tmpfs of ours owned like 'like' */
	void own_like(Fd const &tmpfs, struct stat const &like)
	{
		if (fchownat(tmpfs.get(), "", like.st_uid, like.st_gid, AT_EMPTY_PATH) != 0) {
			/* an owner not mapped into the user namespace stays ours */
		}
	}

	/* the names in the directory 'dir', without '.' and '..' */
	std::vector<std::string> entry_names(Fd const &dir, std::string const &what)
	{
		Fd const list_fd(openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
		if (!list_fd.valid())
			fail("cannot read " + what);

		std::vector<std::string> names;
		char buf[16384];
		for (;;) {
			long const n = getdents64(list_fd.get(), buf, sizeof(buf));
			if (n < 0)
				fail("cannot read " + what);
			if (n == 0)
				return names;
			for (long at = 0; at < n; ) {
				auto const *e = (dirent64 const *)(buf + at);
				std::string const name = e->d_name;
				if (name != "." && name != "..")
					names.push_back(name);
				at += e->d_reclen;
			}
		}
	}

	/*
	 * A tmpfs that shows each entry of the directory 'dir' as it is:
	 * links copied, everything else bound with the mounts below it.
	 * For directories with mounts below, which are few and small (the
	 * root), and which an overlay would show without those mounts.
	 * Mounted on 'dir' first: 'dir' itself still shows what lies below.
	 */
	Fd cover_entry_by_entry(Fd const &dir, struct stat const &st, std::string const &what)
	{
		Fd tmpfs = mount_on(dir, tmpfs_like(st), what);
		own_like(tmpfs, st);

		for (std::string const &name : entry_names(dir, what)) {
			std::string const entry_what = "'" + name + "' in " + what;
			Fd const entry(openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
			if (!entry.valid() && errno == ENOENT)
				continue;  /* vanished meanwhile */
			struct stat entry_st;
			if (!entry.valid() || fstat(entry.get(), &entry_st) != 0)
				fail("cannot open " + entry_what);

			if (S_ISLNK(entry_st.st_mode)) {
				char target[PATH_MAX];
				ssize_t const n = readlinkat(entry.get(), "", target, sizeof(target) - 1);
				if (n < 0)
					fail("cannot read the link " + entry_what);
				target[n] = 0;
				if (symlinkat(target, tmpfs.get(), name.c_str()) != 0)
					fail("cannot copy the link " + entry_what);
				continue;
			}
			Fd const at = make_mount_point(tmpfs, name, S_ISDIR(entry_st.st_mode), entry_what);
			bind_tree(entry, entry_what, at, entry_what, false);
		}
		return tmpfs;
	}

	/* an overlay mounted on 'dir' with a tmpfs of ours as its upper layer */
	Fd cover_by_overlay(Fd const &dir, struct stat const &st, std::string const &what)
	{
		Fd const layers = mount_aside(dir, tmpfs_like(st), what);
		try {
			/* the overlay's root takes the upper directory's mode and owner */
			if (mkdirat(layers.get(), "upper", 0700) != 0 || mkdirat(layers.get(), "work", 0700) != 0
			 || fchmodat(layers.get(), "upper", st.st_mode & 07777, 0) != 0)
				fail("cannot make the layers of " + what);
			if (fchownat(layers.get(), "upper", st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
				/* as for the tmpfs */
			}
			Fd const upper = open_beneath(layers, "upper");
			Fd const work  = open_beneath(layers, "work");
			if (!upper.valid() || !work.valid())
				fail("cannot open the layers of " + what);

			File_system overlay { "overlay", { { "lowerdir", fd_path(dir) }, { "upperdir", fd_path(upper) },
			                                   { "workdir", fd_path(work) } }, locked_attributes(dir) };
			if (geteuid() != 0)
				overlay.options.push_back({ "userxattr", "" });
			return mount_on(dir, overlay, what);
		}
		catch (Failure const &) {
			drop_aside(layers);
			throw;
		}
	}
}


Fd Covers::cover(Fd const &dir, std::string const &path)
{
	std::string const what = "a cover of '" + path + "'";
	struct stat st;
	if (fstat(dir.get(), &st) != 0)
		fail("cannot look at '" + path + "'");

	/*
	 * The host's mounts below decide, never the launcher's own: an overlay
	 * would not show them, so the launcher's are moved onto it
	 */
	std::vector<Mount_entry> const below = mounts_below(path);
	bool const host_mounts_below = std::any_of(below.begin(), below.end(),
		[&] (Mount_entry const &m) { return !_ours(m); });

	Fd cover;
	if (!host_mounts_below) {
		try { cover = cover_by_overlay(dir, st, what); }
		catch (Failure const &f) {
			/* a file system no overlay can lie on, and only that: running out
			 * of descriptors or memory is no reason to cover otherwise */
			if (!overlay_refused(f.error))
				throw;
		}
	}
	bool const overlay = cover.valid();
	if (!overlay)
		cover = cover_entry_by_entry(dir, st, what);
	_mounts.insert(mount_id(cover));
	_points.insert(path);

	/* a cover made entry by entry took our mounts below with the entries */
	if (overlay)
		_move_ours_onto(cover, dir, path, below);

	/* a cover of a read-only directory must not make it writable */
	struct statvfs fs;
	if (fstatvfs(dir.get(), &fs) != 0)
		fail("cannot look at '" + path + "'");
	if (fs.f_flag & ST_RDONLY) {
		_read_only.emplace_back(dup(cover.get()));
		if (!_read_only.back().valid())
			fail("cannot keep " + what + " to make it read-only");
	}
	return cover;
}


Covers::Covers()
{
	std::vector<Mount_entry> mounts;
	if (!read_mounts(mounts))
		fail("cannot read /proc/self/mountinfo");
	for (Mount_entry const &m : mounts)
		_host.insert(m.id);
}


bool Covers::_ours(Mount_entry const &m) const { return !_host.count(m.id) && _points.count(m.point); }


void Covers::_move_ours_onto(Fd const &cover, Fd const &dir, std::string const &path,
                             std::vector<Mount_entry> const &below)
{
	uint64_t const under = mount_id(dir);
	size_t const skip = path == "/" ? 1 : path.size() + 1;
	for (Mount_entry const &m : below) {
		/* a mount on one of ours goes with it */
		if (m.parent != under || !_ours(m))
			continue;
		std::string const rel = m.point.substr(skip);
		std::string const where = "'" + m.point + "'";
		Fd const mount = open_beneath(dir, rel);
		Fd const onto  = open_beneath(cover, rel);
		if (!mount.valid() || !onto.valid())
			fail("cannot find the launcher's mount at " + where + " again");
		move_tree(mount, onto, where + " in " + "the cover of '" + path + "'");
	}
}


void Covers::note_bind(std::string const &dst) { _points.insert(dst); }


bool Covers::own(Fd const &dir) const { return _mounts.count(mount_id(dir)) > 0; }


void Covers::make_read_only()
{
	for (Fd const &cover : _read_only) {
		::make_read_only(cover, "a cover");
	}
}
