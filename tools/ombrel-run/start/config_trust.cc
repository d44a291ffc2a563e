#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <ombrel-run/start/config_trust.h>

namespace {

	std::string owner_text(uid_t owner)
	{
		return "user " + std::to_string(owner) + ", neither root nor the user who started "
		       "ombrel-run (" + std::to_string(getuid()) + ")";
	}

	char const privileged[] = "refused while ombrel-run runs privileged, since a configuration "
	                          "chooses what runs with its rights: ";
	char const or_stdin[]   = ", or pass it on standard input (--config - < FILE)";
}


bool trusted_owner(uid_t owner) { return owner == 0 || owner == getuid(); }


bool others_can_change(struct stat const &st)
{
	return (st.st_mode & (S_IWGRP | S_IWOTH)) && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
}


bool trusted_config(int dir_fd, std::string const &dir, struct stat const &file, std::string &error)
{
	struct stat parent;
	if (fstat(dir_fd, &parent) != 0) {
		error = strerror(errno);
		return false;
	}

	if (!trusted_owner(file.st_uid))
		error = std::string(privileged) + "the file belongs to " + owner_text(file.st_uid)
		      + "; make it root's (chown root FILE)" + or_stdin;
	else if (others_can_change(file))
		error = std::string(privileged) + "its group or others can write it; make it writable "
		        "by its owner alone (chmod go-w FILE)" + or_stdin;
	else if (!trusted_owner(parent.st_uid))
		error = std::string(privileged) + "its directory '" + dir + "' belongs to "
		      + owner_text(parent.st_uid) + ", who can replace the file; move the file" + or_stdin;
	else if (others_can_change(parent))
		error = std::string(privileged) + "its directory '" + dir + "' can be written by its "
		        "group or others and has no sticky bit, so they can replace the file; make the "
		        "directory writable by its owner alone (chmod go-w DIR) or move the file" + or_stdin;
	return error.empty();
}
