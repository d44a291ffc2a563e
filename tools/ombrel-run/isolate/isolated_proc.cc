#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/mount_descriptors.h>
#include <ombrel-run/binds/mount_objects.h>
#include <ombrel-run/isolate/isolated_proc.h>
#include <ombrel-run/isolate/isolated_view.h>

namespace {

	/* the entry 'name' of the new /proc, if it has it, bound read-only onto itself */
	void cover(Fd const &proc, char const *name)
	{
		Fd const entry = open_beneath(proc, name, true);
		if (!entry.valid()) {
			if (errno == ENOENT)
				return;
			fail(std::string("cannot open '/proc/") + name + "'");
		}
		std::string const what = std::string("'/proc/") + name + "'";
		move_tree(copy_tree(entry, what, MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV), entry, what);
	}
}


bool proc_left_to_mount()
{
	struct statfs fs;
	return statfs("/proc", &fs) == 0 && fs.f_type != PROC_SUPER_MAGIC;
}


bool mount_isolated_proc(std::string &error)
{
	try {
		Fd const root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
		Fd const at = open_beneath(root, "proc", true);
		if (!at.valid())
			fail("cannot open '/proc' of the isolated root");
		Fd const proc = mount_on(at, { "proc", { }, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV | MOUNT_ATTR_NOEXEC },
		                         "'/proc'");
		for (char const *name : read_only_in_proc)
			cover(proc, name);
		struct stat st;
		if (fstatat(proc.get(), "sys/fs/binfmt_misc", &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0
		 && S_ISDIR(st.st_mode)) {
			Fd const binfmt = open_beneath(proc, "sys/fs/binfmt_misc");
			if (!binfmt.valid())
				fail("cannot open '/proc/sys/fs/binfmt_misc'");
			Fd const empty = mount_on(binfmt, { "tmpfs", { { "mode", "0755" } }, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV
			                                    | MOUNT_ATTR_NOEXEC }, "'/proc/sys/fs/binfmt_misc'");
			make_read_only(empty, "'/proc/sys/fs/binfmt_misc'");
		}
	}
	catch (Failure const &f) {
		error = "cannot make the isolated /proc: " + f.message;
		return false;
	}
	return true;
}
