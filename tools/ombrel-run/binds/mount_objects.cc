/*
 * Tells of the object behind a descriptor without walking its path again; a query the kernel does
 * not answer ends in fail.
 */
#include <fcntl.h>
#include <linux/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/mount_objects.h>


std::string fd_path(Fd const &fd) { return "/proc/self/fd/" + std::to_string(fd.get()); }


uint64_t mount_id(Fd const &fd)
{
	struct statx stx;
	// The call can succeed without giving a mount id, so stx_mnt_id counts only when the mask
	// reports it as filled.
	if (statx(fd.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0
	 || !(stx.stx_mask & STATX_MNT_ID))
		fail("cannot tell the mount of a path");
	return stx.stx_mnt_id;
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
