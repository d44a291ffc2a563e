#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/mount_descriptors.h>

namespace {

	/* the kernel's own words on why a file system was refused, if it has any */
	std::string kernel_words(Fd const &fs)
	{
		char buf[256];
		ssize_t const n = read(fs.get(), buf, sizeof(buf) - 1);
		if (n <= 2)
			return "";
		buf[n] = 0;
		return std::string(" (") + (buf[n - 1] == '\n' ? std::string(buf + 2, (size_t)n - 3) : buf + 2) + ")";
	}
}


std::string fd_path(Fd const &fd) { return "/proc/self/fd/" + std::to_string(fd.get()); }


Fd open_beneath(Fd const &dir, std::string const &name, uint64_t resolve)
{
	open_how how { };
	how.flags   = O_PATH | O_NOFOLLOW | O_CLOEXEC;
	how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH | resolve;
	return Fd((int)syscall(SYS_openat2, dir.get(), name.c_str(), &how, sizeof(how)));
}


uint64_t mount_id(Fd const &fd)
{
	struct statx stx;
	if (statx(fd.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0
	 || !(stx.stx_mask & STATX_MNT_ID))
		fail("cannot tell the mount of a path");
	return stx.stx_mnt_id;
}


Fd clone_tree(Fd const &from, bool read_only, std::string const &what)
{
	Fd tree(open_tree(from.get(), "", OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE | AT_EMPTY_PATH));
	if (!tree.valid())
		fail("cannot copy the mount of " + what);
	if (read_only) {
		mount_attr attr { };
		attr.attr_set = MOUNT_ATTR_RDONLY;
		if (mount_setattr(tree.get(), "", AT_EMPTY_PATH | AT_RECURSIVE, &attr, sizeof(attr)) != 0)
			fail("cannot make " + what + " read-only");
	}
	return tree;
}


unsigned locked_attributes(Fd const &dir)
{
	struct statvfs fs;
	if (fstatvfs(dir.get(), &fs) != 0)
		fail("cannot look at a directory to cover");
	return (fs.f_flag & ST_NOSUID ? MOUNT_ATTR_NOSUID : 0)
	     | (fs.f_flag & ST_NODEV  ? MOUNT_ATTR_NODEV  : 0)
	     | (fs.f_flag & ST_NOEXEC ? MOUNT_ATTR_NOEXEC : 0);
}


void attach(Fd const &tree, Fd const &onto, std::string const &what)
{
	if (move_mount(tree.get(), "", onto.get(), "", MOVE_MOUNT_F_EMPTY_PATH | MOVE_MOUNT_T_EMPTY_PATH) != 0)
		fail("cannot mount on " + what);
}


void set_option(Fd const &fs, char const *key, std::string const &value, std::string const &what)
{
	if (fsconfig(fs.get(), value.empty() ? FSCONFIG_SET_FLAG : FSCONFIG_SET_STRING, key,
	             value.empty() ? nullptr : value.c_str(), 0) != 0)
		fail("cannot set '" + std::string(key) + "' for " + what);
}


Fd mount_new(Fd const &fs, unsigned attributes, std::string const &what)
{
	if (fsconfig(fs.get(), FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) != 0) {
		int const saved = errno;
		std::string const words = kernel_words(fs);
		errno = saved;
		fail("cannot make " + what + words);
	}
	Fd mnt(fsmount(fs.get(), FSMOUNT_CLOEXEC, attributes));
	if (!mnt.valid())
		fail("cannot mount " + what);
	return mnt;
}


Fd make_mount_point(Fd const &dir, std::string const &name, bool directory, std::string const &what)
{
	bool const made = directory
	                ? mkdirat(dir.get(), name.c_str(), 0700) == 0
	                : Fd(openat(dir.get(), name.c_str(),
	                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600)).valid();
	if (!made)
		fail("cannot create " + what);

	/* the same modes whatever the umask */
	if (fchmodat(dir.get(), name.c_str(), directory ? 0755 : 0644, 0) != 0)
		fail("cannot set the mode of " + what);

	Fd at = open_beneath(dir, name, RESOLVE_NO_XDEV);
	if (!at.valid())
		fail("cannot open " + what);
	return at;
}
