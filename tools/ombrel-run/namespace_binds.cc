#include <cerrno>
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
		if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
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

	/* a detached tmpfs whose root has the mode and owner of 'like' */
	int new_tmpfs(struct stat const &like)
	{
		Fd const fs(fsopen("tmpfs", FSOPEN_CLOEXEC));
		if (fs.fd < 0)
			fail("cannot create a tmpfs");
		if (fsconfig(fs.fd, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) != 0)
			fail("cannot create a tmpfs");
		int const mnt = fsmount(fs.fd, FSMOUNT_CLOEXEC, 0);
		if (mnt < 0)
			fail("cannot mount a tmpfs");
		fchmod(mnt, like.st_mode & 07777);
		if (fchown(mnt, like.st_uid, like.st_gid) != 0) { /* keeps the mapped owner */ }
		return mnt;
	}

	/* attach a recursive copy of the mount tree at 'src' to 'dir_fd'/'name' */
	void bind_into(char const *src, int dir_fd, char const *name)
	{
		Fd const tree(open_tree(AT_FDCWD, src, OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE));
		if (tree.fd < 0)
			fail(std::string("cannot bind '") + src + "'");
		if (move_mount(tree.fd, "", dir_fd, name, MOVE_MOUNT_F_EMPTY_PATH) != 0)
			fail(std::string("cannot bind '") + src + "'");
	}

	/* an empty file or directory in 'dir_fd' to mount something like 'like' on */
	void make_mount_point(int dir_fd, char const *name, struct stat const &like)
	{
		if (S_ISDIR(like.st_mode)) {
			if (mkdirat(dir_fd, name, like.st_mode & 07777) != 0 && errno != EEXIST)
				fail(std::string("cannot create '") + name + "'");
			return;
		}
		Fd const f(openat(dir_fd, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
		if (f.fd < 0)
			fail(std::string("cannot create '") + name + "'");
	}

	/* fill a fresh tmpfs with the entries of directory 'dir', as they are */
	void replicate(std::string const &dir, int mnt)
	{
		DIR *d = opendir(dir.c_str());
		if (!d)
			fail("cannot read '" + dir + "'");

		std::string const prefix = (dir == "/") ? "/" : dir + "/";
		while (dirent *e = readdir(d)) {
			if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
				continue;

			std::string const path = prefix + e->d_name;
			struct stat st;
			if (lstat(path.c_str(), &st) != 0)
				continue;  /* vanished meanwhile */

			if (S_ISLNK(st.st_mode)) {
				char target[PATH_MAX];
				ssize_t const n = readlink(path.c_str(), target, sizeof(target) - 1);
				if (n < 0)
					fail("cannot read link '" + path + "'");
				target[n] = 0;
				if (symlinkat(target, mnt, e->d_name) != 0)
					fail("cannot copy link '" + path + "'");
				continue;
			}
			make_mount_point(mnt, e->d_name, st);
			bind_into(path.c_str(), mnt, e->d_name);
		}
		closedir(d);
	}

	/* create the directories of 'rel' below 'dir_fd', returning the last one */
	int make_dirs(int dir_fd, std::string const &rel)
	{
		int fd = dup(dir_fd);
		size_t i = 0;
		while (i < rel.size()) {
			size_t const j = rel.find('/', i);
			if (j == std::string::npos)
				break;
			std::string const part = rel.substr(i, j - i);
			if (mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST)
				fail("cannot create directory '" + part + "'");
			int const sub = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
			close(fd);
			if (sub < 0)
				fail("cannot open directory '" + part + "'");
			fd = sub;
			i = j + 1;
		}
		return fd;
	}

	struct Binder
	{
		std::set<dev_t> own_tmpfs { };  /* tmpfs mounts made here, free to write */
		bool            root_replaced = false;

		void bind(Bind const &b)
		{
			struct stat src;
			if (stat(b.src.c_str(), &src) != 0)
				fail("--bind source '" + b.src + "'");

			std::string const dst = normalised(b.dst);
			if (dst == "/")
				throw Failure { "--bind destination must not be '/'" };

			struct stat st;
			if (stat(dst.c_str(), &st) == 0) {
				if (S_ISDIR(st.st_mode) != S_ISDIR(src.st_mode))
					throw Failure { "--bind '" + b.src + "' and '" + dst + "': one is a "
					                "directory, the other is not" };
				if (mount(b.src.c_str(), dst.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
					fail("cannot bind '" + b.src + "' to '" + dst + "'");
				return;
			}

			/* the deepest ancestor of 'dst' that exists */
			std::string ancestor = parent_of(dst);
			struct stat anc;
			while (stat(ancestor.c_str(), &anc) != 0)
				ancestor = parent_of(ancestor);
			if (!S_ISDIR(anc.st_mode))
				throw Failure { "--bind destination '" + dst + "': '" + ancestor + "' is not a directory" };

			std::string const rel = dst.substr(ancestor == "/" ? 1 : ancestor.size() + 1);
			std::string const leaf = rel.substr(rel.find_last_of('/') + 1);

			if (own_tmpfs.count(anc.st_dev)) {
				Fd const dir(open(ancestor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
				Fd const last(make_dirs(dir.fd, rel));
				make_mount_point(last.fd, leaf.c_str(), src);
				bind_into(b.src.c_str(), last.fd, leaf.c_str());
				return;
			}

			Fd const mnt(new_tmpfs(anc));
			replicate(ancestor, mnt.fd);
			{
				Fd const last(make_dirs(mnt.fd, rel));
				make_mount_point(last.fd, leaf.c_str(), src);
				bind_into(b.src.c_str(), last.fd, leaf.c_str());
			}

			struct stat mst;
			fstat(mnt.fd, &mst);
			own_tmpfs.insert(mst.st_dev);

			if (ancestor == "/") {
				/* the new tree goes over the root; enter it there */
				if (fchdir(mnt.fd) != 0)
					fail("cannot enter the new root");
				if (move_mount(mnt.fd, "", AT_FDCWD, "/", MOVE_MOUNT_F_EMPTY_PATH) != 0)
					fail("cannot lay the new root over '/'");
				if (chroot(".") != 0)
					fail("cannot enter the new root");
				root_replaced = true;
			} else if (move_mount(mnt.fd, "", AT_FDCWD, ancestor.c_str(), MOVE_MOUNT_F_EMPTY_PATH) != 0)
				fail("cannot lay a tmpfs over '" + ancestor + "'");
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
