#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <linux/capability.h>

#include "namespace_binds.h"

namespace {

	struct Failure { std::string message; };

	[[noreturn]] void fail(std::string const &what)
	{
		throw Failure { what + ": " + strerror(errno) };
	}

	struct Fd
	{
		int fd;
		explicit Fd(int fd) : fd(fd) { }
		~Fd() { if (fd >= 0) close(fd); }
		Fd(Fd const &) = delete;
	};

	void write_file(char const *path, std::string const &content)
	{
		Fd const f(open(path, O_WRONLY | O_CLOEXEC));
		if (f.fd < 0 || write(f.fd, content.data(), content.size()) != (ssize_t)content.size())
			fail(std::string("cannot write ") + path);
	}

	void enter_namespace()
	{
		uid_t const uid = geteuid();
		gid_t const gid = getegid();

		if (uid == 0) {
			if (unshare(CLONE_NEWNS) != 0)
				fail("cannot create a mount namespace");
		} else {
			if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
				fail("cannot create a user and mount namespace (are unprivileged "
				     "user namespaces allowed on this system?)");

			/* the component keeps its own user and group inside */
			write_file("/proc/self/setgroups", "deny");
			write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
			write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
		}

		/* nothing done in here may reach the host's mounts */
		if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0)
			fail("cannot make the mounts private");
	}

	std::string parent_of(std::string const &path)
	{
		size_t const slash = path.find_last_of('/');
		return slash == 0 ? "/" : path.substr(0, slash);
	}

	/* 'path' made of clean absolute components */
	std::string normalised(std::string const &path)
	{
		std::string out;
		size_t i = 0;
		while (i < path.size()) {
			size_t const j = path.find('/', i);
			std::string const part = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
			if (part == "..")
				throw Failure { "'" + path + "' must not contain '..'" };
			if (!part.empty() && part != ".")
				out += "/" + part;
			if (j == std::string::npos)
				break;
			i = j + 1;
		}
		return out.empty() ? "/" : out;
	}

	std::string fd_path(int fd, std::string const &name = "")
	{
		return "/proc/self/fd/" + std::to_string(fd) + (name.empty() ? "" : "/" + name);
	}

	/* a tmpfs over 'dir' whose root has the mode and owner of 'like' */
	void mount_tmpfs(std::string const &dir, struct stat const &like)
	{
		char mode[16];
		snprintf(mode, sizeof(mode), "mode=%o", like.st_mode & 07777);
		if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, mode) != 0)
			fail("cannot lay a tmpfs over '" + dir + "'");
		if (chown(dir.c_str(), like.st_uid, like.st_gid) != 0) { /* keeps the mapped owner */ }
	}

	/* an empty file or directory to mount something like 'like' on */
	void make_mount_point(std::string const &path, struct stat const &like)
	{
		if (S_ISDIR(like.st_mode)) {
			if (mkdir(path.c_str(), like.st_mode & 07777) != 0 && errno != EEXIST)
				fail("cannot create '" + path + "'");
			return;
		}
		Fd const f(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
		if (f.fd < 0)
			fail("cannot create '" + path + "'");
	}

	void bind_mount(std::string const &src, std::string const &dst)
	{
		if (mount(src.c_str(), dst.c_str(), "none", MS_BIND | MS_REC, nullptr) != 0)
			fail("cannot bind to '" + dst + "'");
	}

	/*
	 * Show the entries of the directory open at 'dir_fd' in 'into', each
	 * as it is: links copied, everything else bound from the original.
	 * 'source' names the original of an entry.
	 */
	template <typename SOURCE>
	void replicate(int dir_fd, std::string const &into, SOURCE const &source)
	{
		DIR *d = fdopendir(dup(dir_fd));
		if (!d)
			fail("cannot read '" + into + "'");

		std::string const prefix = (into == "/") ? "/" : into + "/";
		while (dirent *e = readdir(d)) {
			if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
				continue;

			struct stat st;
			if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;  /* vanished meanwhile */

			std::string const path = prefix + e->d_name;
			if (S_ISLNK(st.st_mode)) {
				char target[PATH_MAX];
				ssize_t const n = readlinkat(dir_fd, e->d_name, target, sizeof(target) - 1);
				if (n < 0)
					fail("cannot read link '" + path + "'");
				target[n] = 0;
				if (symlink(target, path.c_str()) != 0)
					fail("cannot copy link '" + path + "'");
				continue;
			}
			make_mount_point(path, st);
			bind_mount(source(e->d_name), path);
		}
		closedir(d);
	}

	/* create the missing directories of 'path' below a tmpfs of ours */
	void make_parents(std::string const &path)
	{
		for (size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1)) {
			std::string const dir = path.substr(0, i);
			if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
				fail("cannot create directory '" + dir + "'");
		}
	}

	dev_t device_of(std::string const &path)
	{
		struct stat st;
		if (stat(path.c_str(), &st) != 0)
			fail("cannot look at '" + path + "'");
		return st.st_dev;
	}

	struct Binder
	{
		std::set<dev_t> own_tmpfs { };  /* tmpfs mounts made here, free to write */
		bool            old_root_attached = false;

		/* a tmpfs over 'dir' that shows what 'dir' held */
		void cover(std::string const &dir)
		{
			Fd const original(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
			struct stat st;
			if (original.fd < 0 || fstat(original.fd, &st) != 0)
				fail("cannot open '" + dir + "'");

			mount_tmpfs(dir, st);
			replicate(original.fd, dir, [&] (char const *name) { return fd_path(original.fd, name); });
			own_tmpfs.insert(device_of(dir));
		}

		/*
		 * A new root on a tmpfs that shows every entry of the old one. The
		 * tmpfs is laid over /tmp and made the root with pivot_root; that
		 * moves it off /tmp, so the old root, kept at /.old-root until the
		 * binds are made, shows its own /tmp again to be bound from.
		 */
		void cover_root()
		{
			std::string const stage = "/tmp";
			struct stat st;
			if (stat("/", &st) != 0)
				fail("cannot look at '/'");

			mount_tmpfs(stage, st);
			if (mkdir((stage + "/.old-root").c_str(), 0700) != 0)
				fail("cannot create a place for the old root");
			if (syscall(SYS_pivot_root, stage.c_str(), (stage + "/.old-root").c_str()) != 0)
				fail("cannot change to the new root");
			if (chdir("/") != 0)
				fail("cannot enter the new root");
			old_root_attached = true;

			Fd const old_root(open("/.old-root", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
			if (old_root.fd < 0)
				fail("cannot open the old root");
			replicate(old_root.fd, "/", [] (char const *name) {
				return std::string("/.old-root/") + name; });
			own_tmpfs.insert(device_of("/"));
		}

		/* the old root stays until the binds are made: their sources may
		 * have been opened through it */
		void finish()
		{
			if (!old_root_attached)
				return;
			if (umount2("/.old-root", MNT_DETACH) != 0)
				fail("cannot leave the old root");
			rmdir("/.old-root");
		}

		void bind(Bind const &b)
		{
			/* opened first: laying a tmpfs may hide the path it came by */
			Fd const src_fd(open(b.src.c_str(), O_PATH | O_CLOEXEC));
			struct stat src;
			if (src_fd.fd < 0 || fstat(src_fd.fd, &src) != 0)
				fail("--bind source '" + b.src + "'");
			std::string const src_path = fd_path(src_fd.fd);

			std::string const dst = normalised(b.dst);
			if (dst == "/")
				throw Failure { "--bind destination must not be '/'" };

			struct stat st;
			if (stat(dst.c_str(), &st) == 0) {
				if (S_ISDIR(st.st_mode) != S_ISDIR(src.st_mode))
					throw Failure { "--bind '" + b.src + "' and '" + dst + "': one is a "
					                "directory, the other is not" };
				bind_mount(src_path, dst);
				return;
			}

			/* the deepest ancestor of 'dst' that exists */
			std::string ancestor = parent_of(dst);
			struct stat anc;
			while (stat(ancestor.c_str(), &anc) != 0)
				ancestor = parent_of(ancestor);
			if (!S_ISDIR(anc.st_mode))
				throw Failure { "--bind destination '" + dst + "': '" + ancestor + "' is not a directory" };

			if (!own_tmpfs.count(anc.st_dev)) {
				if (ancestor == "/")
					cover_root();
				else
					cover(ancestor);
			}

			make_parents(dst);
			make_mount_point(dst, src);
			bind_mount(src_path, dst);
		}
	};

	/* the component needs none of the namespace's capabilities */
	void drop_capabilities()
	{
		__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct   data[2] { };
		syscall(SYS_capset, &header, data);
	}
}


bool enter_namespace_with_binds(std::vector<Bind> const &binds, std::string &error)
{
	if (binds.empty())
		return true;

	char cwd[PATH_MAX];
	if (!getcwd(cwd, sizeof(cwd)))
		strcpy(cwd, "/");

	bool const was_root = (geteuid() == 0);

	try {
		enter_namespace();
		Binder binder;
		for (Bind const &b : binds)
			binder.bind(b);
		binder.finish();
	}
	catch (Failure const &f) {
		error = f.message;
		return false;
	}

	/* re-resolve the working directory through the new mounts */
	if (chdir(cwd) != 0 && chdir("/") != 0) { }

	if (!was_root)
		drop_capabilities();
	return true;
}
