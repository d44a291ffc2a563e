#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/mount_descriptors.h>
#include <ombrel-run/binds/mount_objects.h>
#include <ombrel-run/binds/namespace_binds.h>
#include <ombrel-run/files/bubblewrap_path.h>
#include <ombrel-run/files/paths.h>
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

	/* the attributes of a bind's mount, as bubblewrap gives them */
	unsigned bind_attributes(bool read_only)
	{
		return MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV | (read_only ? MOUNT_ATTR_RDONLY : 0);
	}

	/* 'source' found again at 'path' in the namespace entered, refused unless it is the
	 * object opened on the host, its mount copied */
	Fd copy_found_again(Fd const &source, std::string const &path, bool read_only)
	{
		Fd const again(open(path.c_str(), O_PATH | O_CLOEXEC));
		struct stat opened, found;
		if (!again.valid() || fstat(again.get(), &found) != 0 || fstat(source.get(), &opened) != 0)
			fail("cannot open '" + path + "' again");
		if (found.st_dev != opened.st_dev || found.st_ino != opened.st_ino)
			refuse("'" + path + "' is another file than the one opened: it was replaced meanwhile");
		return copy_tree(again, "'" + path + "'", bind_attributes(read_only));
	}
}


bool View_tree::possible()
{
	struct stat tmp, bwrap;
	return mount_calls_on_descriptors() && lstat(attached_at, &tmp) == 0 && S_ISDIR(tmp.st_mode)
	    && (may_mount() || (stat(OMBREL_RUN_BWRAP, &bwrap) == 0 && !(bwrap.st_mode & S_ISUID)));
}


View_tree::View_tree(size_t entries) : _privileged(may_mount()), _open_files(open_files(entries)) { }


void View_tree::bind(Fd source, std::string const &path, std::string const &dst, bool read_only)
{
	_steps.push_back({ Step::BIND, dst, std::move(source), path, read_only });
}


void View_tree::tmpfs(std::string const &dst)     { _steps.push_back({ Step::TMPFS, dst }); }
void View_tree::directory(std::string const &dst) { _steps.push_back({ Step::DIRECTORY, dst }); }
void View_tree::devices(std::string const &dst)   { _steps.push_back({ Step::DEVICES, dst }); }


/* 'path' as a directory of the tree, the part not yet there made below the deepest that is */
View_tree::Directory const &View_tree::_directory(std::string const &path)
{
	size_t deepest = 0;
	for (size_t i = 0; i < _made.size(); i++)
		if (is_at_or_below(path, _made[i].path) && _made[i].path.size() >= _made[deepest].path.size())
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
	std::string dir, name;
	split_last(dst, dir, name);
	return make_mount_point(_directory(dir).fd, name, directory, "'" + dst + "' in the isolated root");
}


/* the mount whose root 'tree' refers to mounted at 'dst'; a directory made in it then is made in it */
void View_tree::_mount(Fd tree, std::string const &dst, bool directory)
{
	move_tree(tree, _mount_point(dst, directory), "'" + dst + "' in the isolated root");
	if (directory)
		_made.push_back({ dst, std::move(tree) });
}


void View_tree::_devices(std::string const &dst)
{
	_mount(new_tmpfs("'" + dst + "' of the isolated root"), dst, true);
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


void View_tree::make()
{
	/*
	 * Each source's mount copied: run as root from its descriptor, in the
	 * host's namespace; else found again in the namespace entered, before
	 * the tree covers /tmp there
	 */
	std::vector<Fd> copies(_steps.size());
	auto copy_all = [&] {
		for (size_t i = 0; i < _steps.size(); i++)
			if (Step const &step = _steps[i]; step.kind == Step::BIND)
				copies[i] = _privileged ? copy_tree(step.source, "'" + step.path + "'", bind_attributes(step.read_only))
				                        : copy_found_again(step.source, step.path, step.read_only);
	};
	if (_privileged)
		copy_all();
	enter_private_mount_namespace(!_privileged);
	if (!_privileged)
		copy_all();

	_root = new_tmpfs("the isolated root");
	move_tree(_root, Fd(open(attached_at, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
	          std::string("'") + attached_at + "'");
	_made.push_back({ "/", duplicate(_root) });
	for (size_t i = 0; i < _steps.size(); i++) {
		Step const &step = _steps[i];
		switch (step.kind) {
		case Step::TMPFS:     _mount(new_tmpfs("'" + step.dst + "' of the isolated root"), step.dst, true); break;
		case Step::DEVICES:   _devices(step.dst); break;
		case Step::DIRECTORY: _directory(step.dst); break;
		case Step::BIND:
			struct stat st;
			if (fstat(step.source.get(), &st) != 0)
				fail("cannot look at '" + step.path + "'");
			_mount(std::move(copies[i]), step.dst, S_ISDIR(st.st_mode));
			break;
		}
	}
	make_read_only(_root, "the isolated root");

	/* bubblewrap and the component get the limit the launcher had */
	rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
		limit.rlim_cur = _open_files;
		setrlimit(RLIMIT_NOFILE, &limit);
	}
}
