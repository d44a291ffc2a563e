/*
 * Test component: looks around where it runs and says what it finds, one
 * line per configured argument, so that tests compare what an isolated
 * component and an ordinary one see:
 *
 *   read:PATH         the first line of PATH, or the error's name
 *   list:DIR          the sorted names in DIR
 *   write:PATH        creates PATH and writes to it: "ok" or the error's name
 *   status:FIELD      the value of FIELD in /proc/self/status
 *   link:PATH         where the link PATH points
 *   fds               the open descriptors but the one that lists them
 *   interfaces        the names of the network interfaces
 *   connect:PORT      a TCP connection to 127.0.0.1:PORT: "ok" or the error's name
 *   open-write:PATH   opens PATH for writing, neither creating nor changing it
 *   writable:DIR      the files below DIR it can open for writing (opened,
 *                     never written), outside the processes' own directories
 *   keyring           whether the kernel gives it its user's keyring
 *   user-namespace    whether a child of it can make a user namespace
 *   user-namespace-clone  whether it can start a child in a new user namespace
 *   user-namespace-clone3 the same by clone3
 *   tty               opens /dev/tty, its controlling terminal
 *   push-input        pushes a byte into the terminal at 0 (TIOCSTI)
 *   thread            starts a thread and waits for it
 *   keyring-32        the same as keyring by the 32-bit system call (amd64 only)
 *   userfaultfd       makes a userfaultfd for its own user-space faults
 *   perf-event        opens a count of its own user-space CPU time
 *   abstract:NAME     connects to the abstract Unix socket NAME
 *   cwd               the working directory
 *   open-files        its soft limit on open files
 *   mount-flags:PATH  the flags of the mount PATH is on: ro, nosuid and
 *                     nodev, those it has, or "rw" for none of them
 *   sleep:SECONDS     says "sleeping" at once, then sleeps
 *   constructor       what a static constructor of it found at "/": the
 *                     sorted names, as list:/ gives them
 */

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <linux/keyctl.h>
#include <linux/sched.h>
#include <linux/perf_event.h>
#include <linux/userfaultfd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <cstddef>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

	std::string error_name() { return strerrorname_np(errno) ? strerrorname_np(errno) : "?"; }

	std::string names(std::string const &dir, bool skip_own = false)
	{
		DIR *d = opendir(dir.c_str());
		if (!d)
			return error_name();
		std::vector<std::string> all;
		std::string const own = std::to_string(dirfd(d));
		while (dirent const *e = readdir(d))
			if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") && !(skip_own && own == e->d_name))
				all.push_back(e->d_name);
		closedir(d);
		std::sort(all.begin(), all.end(), [] (std::string const &a, std::string const &b) {
			bool const na = isdigit((unsigned char)a[0]), nb = isdigit((unsigned char)b[0]);
			if (na && nb)
				return std::stol(a) < std::stol(b);
			return a < b;
		});
		std::string out;
		for (std::string const &n : all)
			out += (out.empty() ? "" : " ") + n;
		return out;
	}

	std::string first_line(std::string const &path)
	{
		int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return error_name();
		close(fd);
		std::ifstream f(path);
		std::string line;
		std::getline(f, line);
		return line;
	}

	std::string written(std::string const &path)
	{
		int const fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd < 0)
			return error_name();
		bool const ok = write(fd, "planted\n", 8) == 8;
		close(fd);
		return ok ? "ok" : error_name();
	}

	std::string status_field(std::string const &field)
	{
		std::ifstream f("/proc/self/status");
		for (std::string line; std::getline(f, line); )
			if (line.compare(0, field.size() + 1, field + ":") == 0)
				return line.substr(line.find_first_not_of(" \t", field.size() + 1));
		return "(none)";
	}

	std::string link_target(std::string const &path)
	{
		char target[PATH_MAX];
		ssize_t const n = readlink(path.c_str(), target, sizeof(target));
		return n < 0 ? error_name() : std::string(target, (size_t)n);
	}

	std::string interfaces()
	{
		struct if_nameindex *list = if_nameindex();
		if (!list)
			return error_name();
		std::vector<std::string> all;
		for (struct if_nameindex *i = list; i->if_index; i++)
			all.push_back(i->if_name);
		if_freenameindex(list);
		std::sort(all.begin(), all.end());
		std::string out;
		for (std::string const &n : all)
			out += (out.empty() ? "" : " ") + n;
		return out;
	}

	std::string opened_for_writing(std::string const &path)
	{
		int const fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		if (fd < 0)
			return error_name();
		close(fd);
		return "ok";
	}

	/* a process's own directory, which is its own to change */
	bool own_entry(std::string const &dir, char const *name)
	{
		return dir == "/proc" && (isdigit((unsigned char)name[0]) || !strcmp(name, "self")
		                          || !strcmp(name, "thread-self"));
	}

	std::string writable_below(std::string const &top)
	{
		std::vector<std::string> dirs { top }, found;
		while (!dirs.empty()) {
			std::string const dir = dirs.back();
			dirs.pop_back();
			DIR *d = opendir(dir.c_str());
			while (dirent const *e = d ? readdir(d) : nullptr) {
				std::string const path = dir + "/" + e->d_name;
				struct stat st;
				if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || own_entry(dir, e->d_name)
				 || lstat(path.c_str(), &st) != 0)
					continue;
				if (S_ISDIR(st.st_mode))
					dirs.push_back(path);
				else if (S_ISREG(st.st_mode) && opened_for_writing(path) == "ok")
					found.push_back(path);
			}
			if (d)
				closedir(d);
		}
		std::sort(found.begin(), found.end());
		std::string out;
		for (std::string const &f : found)
			out += (out.empty() ? "" : " ") + f;
		return out.empty() ? "none" : out;
	}

	std::string keyring()
	{
		long const id = syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_USER_KEYRING, 0);
		return id < 0 ? error_name() : "ok";
	}

	std::string user_namespace()
	{
		pid_t const pid = fork();
		if (pid == 0)
			_exit(unshare(CLONE_NEWUSER) == 0 ? 0 : errno);
		int status = 0;
		if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
			return "?";
		errno = WEXITSTATUS(status);
		return errno ? error_name() : "ok";
	}

	/* what a clone that made a child answers: the child ends at once */
	std::string child_ended(long pid)
	{
		if (pid == 0)
			_exit(0);
		if (pid < 0)
			return error_name();
		waitpid((pid_t)pid, nullptr, 0);
		return "ok";
	}

	std::string user_namespace_clone()
	{
		return child_ended(syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, nullptr, nullptr, nullptr, 0));
	}

	std::string user_namespace_clone3()
	{
		clone_args args { };
		args.flags = CLONE_NEWUSER;
		args.exit_signal = SIGCHLD;
		return child_ended(syscall(SYS_clone3, &args, sizeof(args)));
	}

	std::string terminal()
	{
		int const fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (fd < 0)
			return error_name();
		close(fd);
		return "ok";
	}

	std::string pushed_input()
	{
		char const byte = '#';
		return ioctl(0, TIOCSTI, &byte) == 0 ? "ok" : error_name();
	}

	/* keyctl(KEYCTL_GET_KEYRING_ID, KEY_SPEC_USER_KEYRING) as a 32-bit program makes it */
	std::string keyring_32()
	{
#if defined(__x86_64__)
		long result = 288;  /* keyctl in the i386 table */
		long const op = KEYCTL_GET_KEYRING_ID, ring = KEY_SPEC_USER_KEYRING;
		asm volatile ("int $0x80" : "+a" (result) : "b" (op), "c" (ring), "d" (0L) : "memory");
		if (result >= 0)
			return "ok";
		errno = (int)-result;
		return error_name();
#else
		return "(not amd64)";
#endif
	}

	/* a system call's answer, a descriptor closed again at once */
	std::string closed(long fd)
	{
		if (fd < 0)
			return error_name();
		close((int)fd);
		return "ok";
	}

	std::string perf_event()
	{
		perf_event_attr attr { };
		attr.size = sizeof(attr);
		attr.type = PERF_TYPE_SOFTWARE;
		attr.config = PERF_COUNT_SW_TASK_CLOCK;
		attr.exclude_kernel = 1;
		attr.exclude_hv = 1;
		return closed(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
	}

	std::string abstract_connected(std::string const &name)
	{
		int const s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (s < 0)
			return error_name();
		sockaddr_un a { };
		a.sun_family = AF_UNIX;
		memcpy(a.sun_path + 1, name.data(), std::min(name.size(), sizeof(a.sun_path) - 2));
		socklen_t const len = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
		std::string const result = connect(s, (sockaddr *)&a, len) == 0 ? "ok" : error_name();
		close(s);
		return result;
	}

	std::string open_files()
	{
		rlimit limit;
		return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::to_string(limit.rlim_cur) : error_name();
	}

	std::string mount_flags(std::string const &path)
	{
		struct statvfs fs;
		if (statvfs(path.c_str(), &fs) != 0)
			return error_name();
		std::string flags;
		for (auto [flag, name] : { std::pair { ST_RDONLY, "ro" }, { ST_NOSUID, "nosuid" },
		                           { ST_NODEV, "nodev" } })
			if (fs.f_flag & flag)
				flags += (flags.empty() ? "" : " ") + std::string(name);
		return flags.empty() ? "rw" : flags;
	}

	std::string working_directory()
	{
		char cwd[PATH_MAX];
		return getcwd(cwd, sizeof(cwd)) ? cwd : error_name();
	}

	/* made when the component is loaded, before main runs */
	struct At_construction { std::string root = names("/"); } const at_construction;

	std::string thread()
	{
		bool ran = false;
		std::thread t([&] { ran = true; });
		t.join();
		return ran ? "ok" : "?";
	}

	std::string connected(std::string const &port)
	{
		int const s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (s < 0)
			return error_name();
		sockaddr_in a { };
		a.sin_family = AF_INET;
		a.sin_port = htons((uint16_t)std::stoi(port));
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		std::string const result = connect(s, (sockaddr *)&a, sizeof(a)) == 0 ? "ok" : error_name();
		close(s);
		return result;
	}
}


int main(int argc, char **argv)
{
	for (int i = 1; i < argc; i++) {
		std::string const arg = argv[i];
		size_t const colon = arg.find(':');
		std::string const what = arg.substr(0, colon);
		std::string const on = colon == std::string::npos ? "" : arg.substr(colon + 1);
		std::string result;
		if (what == "read")            result = first_line(on);
		else if (what == "list")       result = names(on);
		else if (what == "write")      result = written(on);
		else if (what == "status")     result = status_field(on);
		else if (what == "link")       result = link_target(on);
		else if (what == "fds")        result = names("/proc/self/fd", true);
		else if (what == "interfaces") result = interfaces();
		else if (what == "connect")    result = connected(on);
		else if (what == "open-write") result = opened_for_writing(on);
		else if (what == "writable")   result = writable_below(on);
		else if (what == "keyring")    result = keyring();
		else if (what == "user-namespace") result = user_namespace();
		else if (what == "user-namespace-clone") result = user_namespace_clone();
		else if (what == "user-namespace-clone3") result = user_namespace_clone3();
		else if (what == "tty")        result = terminal();
		else if (what == "push-input") result = pushed_input();
		else if (what == "thread")     result = thread();
		else if (what == "keyring-32") result = keyring_32();
		else if (what == "userfaultfd") result = closed(syscall(SYS_userfaultfd, O_CLOEXEC | UFFD_USER_MODE_ONLY));
		else if (what == "perf-event") result = perf_event();
		else if (what == "abstract")   result = abstract_connected(on);
		else if (what == "cwd")        result = working_directory();
		else if (what == "mount-flags") result = mount_flags(on);
		else if (what == "open-files") result = open_files();
		else if (what == "constructor") result = at_construction.root;
		else if (what == "sleep") {
			printf("%s = sleeping\n", arg.c_str());
			fflush(stdout);
			sleep((unsigned)std::stoi(on));
			continue;
		}
		else                           result = "(unknown request)";
		printf("%s = %s\n", arg.c_str(), result.c_str());
	}
	return 0;
}
