#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/legacy_mounts.h>
#include <ombrel-run/binds/mount_descriptors.h>

namespace {

	/*
	 * Whether the kernel has the mount calls that work on descriptors,
	 * asked once, with arguments no call accepts: one it lacks says
	 * ENOSYS (so does valgrind for calls it does not know)
	 */
	bool descriptor_calls()
	{
		// One missing call selects mount(2) for everything. The answer must not change during a
		// run: drop_aside relies on it to know whether mount_aside left a detached mount or an
		// attached one.
		static bool const present = [] {
			auto known = [] (long answer) {
				if (answer >= 0)
					close((int)answer);
				return answer >= 0 || errno != ENOSYS;
			};
			return known(syscall(SYS_open_tree, -1, "", 0))
			    && known(syscall(SYS_openat2, -1, "", nullptr, 0))
			    && known(syscall(SYS_fsopen, "", 0))
			    && known(syscall(SYS_mount_setattr, -1, "", 0, nullptr, 0));
		}();
		return present;
	}

	/* the kernel's own words on why a file system was refused, if it has any */
	std::string kernel_words(Fd const &fs)
	{
		char buf[256];
		ssize_t const n = read(fs.get(), buf, sizeof(buf) - 1);
		// A message starts with a class letter and a space, which are dropped with the final
		// newline: for "e bad\n", n is 6 and the 3 bytes from offset 2 are kept.
		if (n <= 2)
			return "";
		buf[n] = 0;
		return std::string(" (") + (buf[n - 1] == '\n' ? std::string(buf + 2, (size_t)n - 3) : buf + 2) + ")";
	}

	/* the file system 'fs' configured, made and mounted detached */
	Fd mount_detached(File_system const &fs, std::string const &what)
	{
		Fd const context(fsopen(fs.type.c_str(), FSOPEN_CLOEXEC));
		if (!context.valid())
			fail("cannot make " + what);
		// An option without a value, such as overlay's userxattr, is set as a flag, one with a
		// value as a string.
		for (auto const &[key, value] : fs.options)
			if (fsconfig(context.get(), value.empty() ? FSCONFIG_SET_FLAG : FSCONFIG_SET_STRING, key.c_str(),
			             value.empty() ? nullptr : value.c_str(), 0) != 0)
				fail("cannot set '" + key + "' for " + what);
		if (fsconfig(context.get(), FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) != 0) {
			// Reading the kernel's words can itself change errno, and fail() stores errno in the
			// Failure, by which Covers::cover decides whether to do without an overlay.
			int const saved = errno;
			std::string const words = kernel_words(context);
			errno = saved;
			fail("cannot make " + what + words);
		}
		Fd mnt(fsmount(context.get(), FSMOUNT_CLOEXEC, fs.attributes));
		if (!mnt.valid())
			fail("cannot mount " + what);
		return mnt;
	}

	/* the detached 'tree' mounted on the object 'onto' refers to */
	void attach(Fd const &tree, Fd const &onto, std::string const &what)
	{
		// Both paths are empty, so the descriptors alone name source and target. The source may be
		// detached or, for move_tree, already mounted elsewhere.
		if (move_mount(tree.get(), "", onto.get(), "", MOVE_MOUNT_F_EMPTY_PATH | MOVE_MOUNT_T_EMPTY_PATH) != 0)
			fail("cannot mount on " + what);
	}
}


bool mount_calls_on_descriptors() { return descriptor_calls(); }


Fd copy_tree(Fd const &from, std::string const &from_what, unsigned attributes)
{
	Fd tree(open_tree(from.get(), "", OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE | AT_EMPTY_PATH));
	if (!tree.valid())
		fail("cannot copy the mount of " + from_what);
	mount_attr attr { };
	attr.attr_set = attributes;
	if (mount_setattr(tree.get(), "", AT_EMPTY_PATH | AT_RECURSIVE, &attr, sizeof(attr)) != 0)
		fail("cannot set the mount flags of " + from_what);
	return tree;
}


Fd detached_file_system(File_system const &fs, std::string const &what)
{
	return mount_detached(fs, what);
}


Fd open_beneath(Fd const &dir, std::string const &name, bool same_mount)
{
	if (!descriptor_calls())
		return legacy::open_beneath(dir, name, same_mount);

	open_how how { };
	how.flags   = O_PATH | O_NOFOLLOW | O_CLOEXEC;
	// A link in the middle of 'name' fails, while one as the last component is opened itself
	// because of O_PATH with O_NOFOLLOW. RESOLVE_BENEATH rejects a '..' that would leave 'dir'.
	how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH
	            | (same_mount ? RESOLVE_NO_XDEV : 0);
	return Fd((int)syscall(SYS_openat2, dir.get(), name.c_str(), &how, sizeof(how)));
}


void bind_tree(Fd const &from, std::string const &from_what, Fd const &onto, std::string const &onto_what,
               bool read_only)
{
	if (!descriptor_calls())
		return legacy::bind_tree(from, from_what, onto, onto_what, read_only);

	Fd const tree(open_tree(from.get(), "", OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE | AT_EMPTY_PATH));
	if (!tree.valid())
		fail("cannot copy the mount of " + from_what);
	if (read_only) {
		// Set on the clone while it is still detached, so the tree is never writable at its
		// destination and the source's own mounts keep their flags.
		mount_attr attr { };
		attr.attr_set = MOUNT_ATTR_RDONLY;
		if (mount_setattr(tree.get(), "", AT_EMPTY_PATH | AT_RECURSIVE, &attr, sizeof(attr)) != 0)
			fail("cannot make " + from_what + " read-only");
	}
	attach(tree, onto, onto_what);
}


void move_tree(Fd const &mount, Fd const &onto, std::string const &what)
{
	if (!descriptor_calls())
		return legacy::move_tree(mount, onto, what);
	attach(mount, onto, what);
}


Fd mount_on(Fd const &onto, File_system const &fs, std::string const &what)
{
	if (!descriptor_calls())
		return legacy::mount_on(onto, fs, what);

	Fd mnt = mount_detached(fs, what);
	attach(mnt, onto, what);
	// The descriptor still refers to the root of the mount now that it is attached, so nothing has
	// to be looked up again.
	return mnt;
}


Fd mount_aside(Fd const &onto, File_system const &fs, std::string const &what)
{
	if (!descriptor_calls())
		return legacy::mount_on(onto, fs, what);
	return mount_detached(fs, what);
}


void drop_aside(Fd const &mount)
{
	/* a detached mount goes with its last descriptor */
	if (!descriptor_calls())
		legacy::unmount(mount);
}


void make_read_only(Fd const &mount, std::string const &what)
{
	if (!descriptor_calls())
		return legacy::make_read_only(mount, what);

	mount_attr attr { };
	attr.attr_set = MOUNT_ATTR_RDONLY;
	// Without AT_RECURSIVE, unlike in bind_tree: binds mounted on a cover keep their own access.
	if (mount_setattr(mount.get(), "", AT_EMPTY_PATH, &attr, sizeof(attr)) != 0)
		fail("cannot make " + what + " read-only");
}


Fd make_mount_point(Fd const &dir, std::string const &name, bool directory, std::string const &what)
{
	// Both calls fail if the name exists already, so nothing that was there before is taken as a
	// mount point. The file's descriptor is closed at once.
	bool const made = directory
	                ? mkdirat(dir.get(), name.c_str(), 0700) == 0
	                : Fd(openat(dir.get(), name.c_str(),
	                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600)).valid();
	if (!made)
		fail("cannot create " + what);

	/* the same modes whatever the umask */
	if (fchmodat(dir.get(), name.c_str(), directory ? 0755 : 0644, 0) != 0)
		fail("cannot set the mode of " + what);

	Fd at = open_beneath(dir, name, true);
	if (!at.valid())
		fail("cannot open " + what);
	return at;
}
