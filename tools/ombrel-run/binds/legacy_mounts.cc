#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/legacy_mounts.h>
#include <ombrel-run/binds/mount_table.h>
#include <ombrel-run/files/paths.h>

namespace {

	std::vector<Mount_entry> mounts()
	{
		std::vector<Mount_entry> all;
		if (!read_mounts(all))
			fail("cannot read /proc/self/mountinfo");
		return all;
	}

	std::set<uint64_t> mount_ids()
	{
		std::set<uint64_t> ids;
		for (Mount_entry const &m : mounts())
			ids.insert(m.id);
		return ids;
	}

	/* the mounts made since 'before', the top one (mounted on none of the others) first */
	std::vector<Mount_entry> made_since(std::set<uint64_t> const &before, std::string const &what)
	{
		std::vector<Mount_entry> made;
		for (Mount_entry &m : mounts())
			if (!before.count(m.id))
				made.push_back(std::move(m));
		auto const on_other = [&] (Mount_entry const &m) {
			return std::any_of(made.begin(), made.end(), [&] (Mount_entry const &o) { return o.id == m.parent; });
		};
		auto const top = std::partition(made.begin(), made.end(), [&] (Mount_entry const &m) { return !on_other(m); });
		if (top - made.begin() != 1)
			refuse("cannot find the mount made on " + what + ": " + std::to_string(top - made.begin())
			       + " new mounts where one was made");
		return made;
	}

	/* how often a mount is looked for again when its path changed meanwhile */
	int const tries = 8;

	/*
	 * The root of the mount 'id' at 'point', walked from the top of the
	 * root (where the namespace's paths start) without following links;
	 * invalid when it is not there (another mount stacked on it, or its
	 * path changed meanwhile)
	 */
	Fd mount_at(std::string const &point, uint64_t id, std::string const &what)
	{
		Fd at(open("/..", O_PATH | O_DIRECTORY | O_CLOEXEC));
		for (std::string const &part : path_components(point))
			if (at.valid())
				at = Fd(openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
		if (!at.valid()) {
			if (errno == ENOENT || errno == ENOTDIR)
				return Fd();
			fail("cannot find the mount made on " + what + " again");
		}

		struct statx stx;
		if (statx(at.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0)
			fail("cannot find the mount made on " + what + " again");
		bool const root = (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
		if (!(stx.stx_mask & STATX_MNT_ID) || stx.stx_mnt_id != id || !root)
			return Fd();
		return at;
	}

	[[noreturn]] void not_found(std::string const &what)
	{
		refuse("cannot find the mount made on " + what + " again: another mount is stacked on it, "
		       "or its path keeps changing");
	}

	/*
	 * What the directory 'dir' shows: the root of the last mount made on
	 * it, or 'dir' itself, found with the root moved onto 'dir' for the
	 * moment: '..' at the root enters what is mounted there, whatever the
	 * directory's name is now. Invalid when the directory may not be
	 * entered (not searchable).
	 */
	Fd top_of(Fd const &dir, std::string const &what)
	{
		Fd const root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
		Fd const cwd(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
		if (!root.valid() || !cwd.valid())
			fail("cannot look at what is mounted on " + what);
		if (fchdir(dir.get()) != 0) {
			if (errno == EACCES)
				return Fd();
			fail("cannot enter " + what);
		}
		if (chroot(".") != 0) {
			int const error = errno;
			if (fchdir(cwd.get()) != 0)
				fail("cannot return from " + what);
			errno = error;
			fail("cannot enter " + what);
		}
		Fd top(open("/..", O_PATH | O_DIRECTORY | O_CLOEXEC));
		int const error = errno;
		if (fchdir(root.get()) != 0 || chroot(".") != 0 || fchdir(cwd.get()) != 0)
			fail("cannot return from " + what);
		errno = error;
		if (!top.valid())
			fail("cannot look at what is mounted on " + what);
		return top;
	}

	bool is_directory(Fd const &fd, std::string const &what)
	{
		struct stat st;
		if (fstat(fd.get(), &st) != 0)
			fail("cannot look at " + what);
		return S_ISDIR(st.st_mode);
	}

	/* the root of the mount 'id' just made on the object 'onto' refers to, wherever that is now */
	Fd mount_on_object(Fd const &onto, uint64_t id, std::string const &what)
	{
		if (is_directory(onto, what))
			if (Fd top = top_of(onto, what); top.valid()) {
				if (mount_id(top) != id)
					not_found(what);
				return top;
			}

		/* a file, or a directory not to be entered, found by its name, which a rename may change meanwhile */
		for (int i = 0; i < tries; i++) {
			char path[PATH_MAX];
			ssize_t const n = readlink(fd_path(onto).c_str(), path, sizeof(path) - 1);
			if (n < 0)
				fail("cannot find the mount made on " + what + " again");
			Fd mount = mount_at(std::string(path, (size_t)n), id, what);
			if (mount.valid())
				return mount;
		}
		not_found(what);
	}

	/* the root of the mount 'id', wherever it is now */
	Fd mount_by_id(uint64_t id, std::string const &what)
	{
		for (int i = 0; i < tries; i++)
			for (Mount_entry const &m : mounts())
				if (m.id == id)
					if (Fd mount = mount_at(m.point, id, what); mount.valid())
						return mount;
		not_found(what);
	}

	unsigned long mount_flags(unsigned attributes)
	{
		return (attributes & MOUNT_ATTR_RDONLY ? MS_RDONLY : 0)
		     | (attributes & MOUNT_ATTR_NOSUID ? MS_NOSUID : 0)
		     | (attributes & MOUNT_ATTR_NODEV  ? MS_NODEV  : 0)
		     | (attributes & MOUNT_ATTR_NOEXEC ? MS_NOEXEC : 0);
	}

	/*
	 * The mount 'mount' read-only, keeping what it forbids: a mount
	 * locked so by a namespace above may not lose it (EPERM otherwise);
	 * its access-time flags stay as they are without any given
	 */
	void remount_read_only(Fd const &mount, std::string const &what)
	{
		unsigned long const flags = MS_REMOUNT | MS_BIND | MS_RDONLY | mount_flags(locked_attributes(mount));
		/* the kernel ignores source and type here; memcheck checks them all the same */
		if (::mount("none", fd_path(mount).c_str(), "none", flags, nullptr) != 0)
			fail("cannot make " + what + " read-only");
	}
}


Fd legacy::open_beneath(Fd const &dir, std::string const &name, bool same_mount)
{
	uint64_t const mnt = same_mount ? mount_id(dir) : 0;
	std::vector<std::string> const parts = path_components(name);

	Fd at(dup(dir.get()));
	for (size_t i = 0; i < parts.size() && at.valid(); i++) {
		if (parts[i] == "..") {
			errno = EXDEV;
			return Fd();
		}
		Fd next(openat(at.get(), parts[i].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
		if (!next.valid())
			return next;
		struct stat st;
		if (fstat(next.get(), &st) != 0)
			return Fd();
		/* as openat2 does: a link only as the last component, opened itself */
		if (S_ISLNK(st.st_mode) && i + 1 < parts.size()) {
			errno = ELOOP;
			return Fd();
		}
		if (same_mount && mount_id(next) != mnt) {
			errno = EXDEV;
			return Fd();
		}
		at = std::move(next);
	}
	return at;
}


void legacy::bind_tree(Fd const &from, std::string const &from_what, Fd const &onto,
                       std::string const &onto_what, bool read_only)
{
	/*
	 * The copy of a directory from what it shows: what is stacked on it
	 * since it was opened is the launcher's own (a cover), and the copy of
	 * a stack would hide mounts of it that must be made read-only
	 */
	Fd shown = is_directory(from, from_what) ? top_of(from, from_what) : Fd();
	if (!shown.valid())
		shown = Fd(dup(from.get()));
	if (!shown.valid())
		fail("cannot mount " + from_what);

	std::set<uint64_t> const before = read_only ? mount_ids() : std::set<uint64_t> { };
	if (mount(fd_path(shown).c_str(), fd_path(onto).c_str(), "none", MS_BIND | MS_REC, nullptr) != 0)
		fail("cannot mount " + from_what + " on " + onto_what);
	if (!read_only)
		return;

	/* every mount of the copy, the top one and those below it */
	std::vector<Mount_entry> const made = made_since(before, onto_what);
	remount_read_only(mount_on_object(onto, made.front().id, onto_what), from_what);
	for (size_t i = 1; i < made.size(); i++)
		remount_read_only(mount_by_id(made[i].id, "'" + made[i].point + "' in " + onto_what), from_what);
}


void legacy::move_tree(Fd const &mount, Fd const &onto, std::string const &what)
{
	if (::mount(fd_path(mount).c_str(), fd_path(onto).c_str(), "none", MS_MOVE, nullptr) != 0)
		fail("cannot mount on " + what);
}


Fd legacy::mount_on(Fd const &onto, File_system const &fs, std::string const &what)
{
	std::string data;
	for (auto const &[key, value] : fs.options)
		data += (data.empty() ? "" : ",") + key + (value.empty() ? "" : "=" + value);

	std::set<uint64_t> const before = mount_ids();
	if (::mount(fs.type.c_str(), fd_path(onto).c_str(), fs.type.c_str(), mount_flags(fs.attributes),
	            data.c_str()) != 0)
		fail("cannot make " + what);
	return mount_on_object(onto, made_since(before, what).front().id, what);
}


void legacy::unmount(Fd const &mount)
{
	if (umount2(fd_path(mount).c_str(), MNT_DETACH) != 0)
		fail("cannot let go of a mount of the launcher's own");
}


void legacy::make_read_only(Fd const &mount, std::string const &what) { remount_read_only(mount, what); }
