#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/mount_descriptors.h>
#include <ombrel-run/binds/mount_objects.h>
#include <ombrel-run/isolate/view_tree.h>

namespace {

	bool may_mount()
	{
		__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct   data[2] { };
		return syscall(SYS_capget, &header, data) == 0
		    && (data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN));
	}

	/* a tmpfs as bubblewrap makes one: 0755, nosuid, nodev */
	Fd new_tmpfs(std::string const &what)
	{
		return detached_file_system({ "tmpfs", { { "mode", "0755" } }, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV },
		                            what);
	}

	Fd duplicate(Fd const &fd)
	{
		Fd copy(fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
		if (!copy.valid())
			fail("cannot hold the isolated root");
		return copy;
	}

	/* the soft limit on open files, raised towards what 'entries' need where it is lower */
	unsigned long open_files(size_t entries)
	{
		rlimit limit;
		if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
			return RLIM_INFINITY;
		rlim_t const was = limit.rlim_cur, needed = 3 * (rlim_t)entries + 64;
		if (was < needed) {
			limit.rlim_cur = std::min(needed, limit.rlim_max);
			setrlimit(RLIMIT_NOFILE, &limit);
		}
		return was;
	}

	std::string parent_of(std::string const &path)
	{
		size_t const slash = path.rfind('/');
		return slash == 0 ? "/" : path.substr(0, slash);
	}

	bool at_or_below(std::string const &path, std::string const &dir)
	{
		return dir == "/" || (path.compare(0, dir.size(), dir) == 0
		                      && (path.size() == dir.size() || path[dir.size()] == '/'));
	}
}


bool View_tree::possible()
{
	struct stat st;
	return mount_calls_on_descriptors() && may_mount()
	    && lstat(attached_at, &st) == 0 && S_ISDIR(st.st_mode);
}


View_tree::View_tree(size_t entries) : _root(new_tmpfs("the isolated root")), _open_files(open_files(entries))
{
	_made.push_back({ "/", duplicate(_root) });
}


/* 'path' as a directory of the tree, the part not yet there made below the deepest that is */
View_tree::Directory const &View_tree::_directory(std::string const &path)
{
	size_t deepest = 0;
	for (size_t i = 0; i < _made.size(); i++)
		if (at_or_below(path, _made[i].path) && _made[i].path.size() >= _made[deepest].path.size())
			deepest = i;
	while (_made[deepest].path != path) {
		std::string const &at = _made[deepest].path;
		size_t const start = at.size() + (at == "/" ? 0 : 1);
		size_t const end = path.find('/', start);
		std::string const name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		std::string const made = (at == "/" ? "" : at) + "/" + name;
		Fd fd = make_mount_point(_made[deepest].fd, name, true, "'" + made + "' in the isolated root");
		_made.push_back({ made, std::move(fd) });
		deepest = _made.size() - 1;
	}
	return _made[deepest];
}


Fd View_tree::_mount_point(std::string const &dst, bool directory)
{
	for (Directory const &d : _made)
		if (d.path == dst) {
			if (!directory)
				refuse("'" + dst + "' is a directory in the isolated root: a file cannot be bound there");
			return duplicate(d.fd);
		}
	Directory const &parent = _directory(parent_of(dst));
	return make_mount_point(parent.fd, dst.substr(dst.rfind('/') + 1), directory,
	                        "'" + dst + "' in the isolated root");
}


void View_tree::_mount(Fd tree, std::string const &dst, bool directory)
{
	Fd onto = _mount_point(dst, directory);
	if (directory)
		_made.push_back({ dst, duplicate(tree) });
	_mounts.push_back({ std::move(tree), std::move(onto) });
}


void View_tree::bind(Fd const &source, std::string const &dst, bool read_only, std::string const &what)
{
	struct stat st;
	if (fstat(source.get(), &st) != 0)
		fail("cannot look at " + what);
	Fd tree = copy_tree(source, what, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV | (read_only ? MOUNT_ATTR_RDONLY : 0));
	Fd onto = _mount_point(dst, S_ISDIR(st.st_mode));
	_mounts.push_back({ std::move(tree), std::move(onto) });
}


void View_tree::tmpfs(std::string const &dst)
{
	_mount(new_tmpfs("'" + dst + "' of the isolated root"), dst, true);
}


void View_tree::devices(std::string const &dst)
{
	_mount(new_tmpfs("'" + dst + "' of the isolated root"), dst, true);
	Fd const host_dev(open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!host_dev.valid())
		fail("cannot open the host's '/dev'");
	std::vector<std::pair<std::string, std::string>> devices;
	for (char const *name : { "null", "zero", "full", "random", "urandom", "tty" })
		devices.push_back({ std::string("/dev/") + name, dst + "/" + name });
	if (char const *const terminal = isatty(STDOUT_FILENO) ? ttyname(STDOUT_FILENO) : nullptr)
		devices.push_back({ terminal, dst + "/console" });
	for (auto const &[host, there] : devices) {
		/* a device node, whatever the path leads to: devices pass, nothing else does */
		Fd const node(open(host.c_str(), O_PATH | O_CLOEXEC));
		struct stat st;
		if (!node.valid() || fstat(node.get(), &st) != 0)
			fail("cannot open the host's '" + host + "'");
		if (!S_ISCHR(st.st_mode))
			refuse("the host's '" + host + "' is not a character device");
		_mount(copy_tree(node, "the host's '" + host + "'", MOUNT_ATTR_NOSUID), there, false);
	}
	Directory const &made = _directory(dst);
	for (auto const &[name, target] : { std::pair { "stdin", "/proc/self/fd/0" }, { "stdout", "/proc/self/fd/1" },
	                                     { "stderr", "/proc/self/fd/2" }, { "fd", "/proc/self/fd" },
	                                     { "core", "/proc/kcore" }, { "ptmx", "pts/ptmx" } })
		if (symlinkat(target, made.fd.get(), name) != 0)
			fail("cannot link '" + dst + "/" + name + "' in the isolated root");
	_directory(dst + "/shm");
	_mount(detached_file_system({ "devpts", { { "newinstance", "" }, { "ptmxmode", "0666" }, { "mode", "620" } },
	                              MOUNT_ATTR_NOSUID | MOUNT_ATTR_NOEXEC }, "'" + dst + "/pts' of the isolated root"),
	       dst + "/pts", true);
}


void View_tree::directory(std::string const &dst)
{
	_directory(dst);
}


void View_tree::seal()
{
	make_read_only(_root, "the isolated root");
}


int View_tree::attach(char const *&failed) const
{
	failed = "cannot restore the limit on open files";
	rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
		return errno;
	limit.rlim_cur = _open_files;
	if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
		return errno;
	failed = "cannot make a mount namespace for the isolated root";
	if (unshare(CLONE_NEWNS) != 0)
		return errno;
	failed = "cannot keep the isolated root's mounts from the host";
	if (mount("none", "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0)
		return errno;
	failed = "cannot attach the isolated root";
	if (move_mount(_root.get(), "", AT_FDCWD, attached_at, MOVE_MOUNT_F_EMPTY_PATH) != 0)
		return errno;
	failed = "cannot mount a bind in the isolated root";
	for (Mount const &m : _mounts)
		if (move_mount(m.tree.get(), "", m.onto.get(), "", MOVE_MOUNT_F_EMPTY_PATH | MOVE_MOUNT_T_EMPTY_PATH) != 0)
			return errno;
	return 0;
}
