/*
 * Words the refusals of a bind as messages, judging only the stat results and file system type
 * handed in.
 */
#include <linux/magic.h>

#include <ombrel-run/binds/bind_refusals.h>

std::string component_refusal(std::string const &where, std::string const &path,
                              struct stat const &st, long fs_type, bool last)
{
	// Tested before links, so that a link on proc, such as /proc/self, gets this message.
	if (fs_type == PROC_SUPER_MAGIC)
		return where + " lies under /proc ('" + path + "' is on the proc "
		       "file system), where nothing can be bound";
	if (S_ISLNK(st.st_mode))
		return where + ": '" + path + "' is a symbolic link; give the path without links";
	if (!last && !S_ISDIR(st.st_mode))
		return where + ": '" + path + "' is not a directory";
	return "";
}


std::string kind_refusal(Bind const &bind, struct stat const &dst, struct stat const &src)
{
	// Only being a directory counts here: a regular file passes against a device node.
	if (S_ISDIR(dst.st_mode) != S_ISDIR(src.st_mode))
		return "--bind '" + bind.src + "' and '" + bind.dst + "': one is a directory, the other is not";
	return "";
}


std::string outside_refusal(std::string const &path)
{
	return "'" + path + "' would be made outside the launcher's own mounts";
}
