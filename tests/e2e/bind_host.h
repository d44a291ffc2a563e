#pragma once

/*
 * What the tests of hostile binds share: a scratch directory an attacker
 * has set up, what a bind could change on the host, and how to start the
 * launcher as root or as an unprivileged user
 */

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <support/process.h>
#include <support/readable_by_others.h>
#include <support/sorted_entries.h>

#include <e2e/run_as.h>

namespace bind_host {

inline std::string read_file(std::string const &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void write_file(std::string const &path, std::string const &content, mode_t mode = 0644)
{
	std::ofstream(path, std::ios::binary) << content;
	chmod(path.c_str(), mode);
}

/* name, type, and below the scratch directory size and change time, of every entry in 'dir' */
inline void list(std::string const &dir, std::string &out, bool recurse)
{
	std::vector<std::string> names;
	if (!sorted_entries(dir, names))
		return;

	for (std::string const &name : names) {
		std::string const path = (dir == "/" ? "" : dir) + "/" + name;
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;
		/* other programs change /tmp and such meanwhile: '/' shows names and types only */
		out += path + " " + std::to_string(st.st_mode);
		if (recurse)
			out += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "."
			     + std::to_string(st.st_mtim.tv_nsec);
		out += "\n";
		if (recurse && S_ISDIR(st.st_mode))
			list(path, out, true);
	}
}

/* what a bind could change on the host: the scratch directory, '/' and the mounts */
inline std::string host_state(std::string const &scratch)
{
	std::string out;
	list("/", out, false);
	list(scratch, out, true);
	return out + read_file("/proc/self/mountinfo");
}

/* a directory that an attacker has set up */
struct Scratch
{
	std::string path;

	Scratch()
	{
		char t[] = "/tmp/vireon-attack-XXXXXX";
		path = mkdtemp(t);
		chmod(path.c_str(), 0755);
		write_file(path + "/src", "payload");
		write_file(path + "/ro", "original", 0666);
		mkdir((path + "/target").c_str(), 0777);
		mkdir((path + "/dir").c_str(), 0755);
		write_file(path + "/dir/file", "in dir");
		mkdir((path + "/dir/sub").c_str(), 0777);
		chmod((path + "/dir/sub").c_str(), 0777);
		symlink((path + "/target").c_str(), (path + "/link").c_str());
		symlink((path + "/target/PLANTED").c_str(), (path + "/dangling").c_str());
	}
	~Scratch() { run_process({ "/bin/rm", "-rf", path }); }
};

/* how to start the launcher as root, or as an unprivileged user; empty: cannot */
inline bool launcher_prefix(bool unprivileged, std::vector<std::string> &prefix, std::string &why)
{
	return user_prefix(unprivileged, { OMBREL_RUN, REPORT_COMPONENT, RUN_COMMAND_COMPONENT }, prefix, why);
}

} // namespace bind_host
