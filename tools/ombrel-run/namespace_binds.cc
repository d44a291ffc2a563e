#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/mount_descriptors.h>
#include <ombrel-run/mount_table.h>
#include <ombrel-run/namespace_binds.h>

namespace {

	void write_file(char const *path, std::string const &content)
	{
		Fd const f(open(path, O_WRONLY | O_CLOEXEC));
		if (!f.valid() || write(f.get(), content.data(), content.size()) != (ssize_t)content.size())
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
		if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			fail("cannot make the mounts private");
	}

	class Binder
	{
		private:

			Fd                 _root;          /* the component's root as built so far */
			bool               _root_covered = false;
			std::vector<Fd>    _read_only_covers { };  /* made read-only once their mount points are made */
			std::set<uint64_t> _own_mounts { }; /* covers made here, the only places written to */

			bool _own(Fd const &dir) { return _own_mounts.count(mount_id(dir)) > 0; }

			/* whether a mount lies below 'path': an overlay would not show it */
			static bool _mounts_below(std::string const &path)
			{
				std::vector<std::string> points;
				std::string error;
				if (!read_mount_points(points, error))
					refuse(error);

				std::string const prefix = path == "/" ? "/" : path + "/";
				for (std::string const &point : points)
					if (point.size() > prefix.size() && point.compare(0, prefix.size(), prefix) == 0)
						return true;
				return false;
			}

			/* a tmpfs of ours, its root owned and moded like 'like' */
			static Fd _new_tmpfs(struct stat const &like, std::string const &what)
			{
				Fd const context(fsopen("tmpfs", FSOPEN_CLOEXEC));
				if (!context.valid())
					fail("cannot make " + what);
				char mode[16];
				snprintf(mode, sizeof(mode), "%o", like.st_mode & 07777);
				set_option(context, "mode", mode, what);
				Fd tmpfs = mount_new(context, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV, what);
				if (fchown(tmpfs.get(), like.st_uid, like.st_gid) != 0) {
					/* an owner not mapped into the user namespace stays ours */
				}
				return tmpfs;
			}

			/*
			 * A tmpfs that shows each entry of the directory 'dir' as it is:
			 * links copied, everything else bound with the mounts below it.
			 * For directories with mounts below, which are few and small (the
			 * root), and which an overlay would show without those mounts.
			 */
			Fd _cover_entry_by_entry(Fd const &dir, struct stat const &st, std::string const &what)
			{
				Fd tmpfs = _new_tmpfs(st, what);

				int const list_fd = openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
				DIR *list = list_fd < 0 ? nullptr : fdopendir(list_fd);
				if (!list) {
					if (list_fd >= 0) close(list_fd);
					fail("cannot read " + what);
				}
				struct Closer { DIR *d; ~Closer() { closedir(d); } } const closer { list };

				while (dirent const *e = readdir(list)) {
					std::string const name = e->d_name;
					if (name == "." || name == "..")
						continue;

					Fd const entry(openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
					struct stat entry_st;
					if (!entry.valid() || fstat(entry.get(), &entry_st) != 0)
						continue;  /* vanished meanwhile */

					std::string const entry_what = "'" + name + "' in " + what;
					if (S_ISLNK(entry_st.st_mode)) {
						char target[PATH_MAX];
						ssize_t const n = readlinkat(entry.get(), "", target, sizeof(target) - 1);
						if (n < 0)
							fail("cannot read the link " + entry_what);
						target[n] = 0;
						if (symlinkat(target, tmpfs.get(), name.c_str()) != 0)
							fail("cannot copy the link " + entry_what);
						continue;
					}
					Fd const at = _make_mount_point(tmpfs, name, S_ISDIR(entry_st.st_mode),
					                                entry_what, false);
					attach(clone_tree(entry, false, entry_what), at, entry_what);
				}
				return tmpfs;
			}

			/* an overlay with a tmpfs of ours as its upper layer */
			Fd _cover_by_overlay(Fd const &dir, struct stat const &st, std::string const &what)
			{
				Fd const layers = _new_tmpfs(st, what);

				/* the overlay's root takes the upper directory's mode and owner */
				if (mkdirat(layers.get(), "upper", 0700) != 0 || mkdirat(layers.get(), "work", 0700) != 0
				 || fchmodat(layers.get(), "upper", st.st_mode & 07777, 0) != 0)
					fail("cannot make the layers of " + what);
				if (fchownat(layers.get(), "upper", st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
					/* as for the tmpfs */
				}
				Fd const upper = open_beneath(layers, "upper");
				Fd const work  = open_beneath(layers, "work");
				if (!upper.valid() || !work.valid())
					fail("cannot open the layers of " + what);

				Fd const context(fsopen("overlay", FSOPEN_CLOEXEC));
				if (!context.valid())
					fail("cannot make " + what);
				set_option(context, "lowerdir", fd_path(dir), what);
				set_option(context, "upperdir", fd_path(upper), what);
				set_option(context, "workdir",  fd_path(work), what);
				if (geteuid() != 0)
					set_option(context, "userxattr", "", what);
				return mount_new(context, locked_attributes(dir), what);
			}

			/*
			 * A cover over the directory 'dir' at 'path': shows its entries
			 * and takes what is made in it on a tmpfs of ours. An overlay,
			 * whose cost does not depend on how many entries 'dir' has, where
			 * no mount lies below and the file system allows one; entry by
			 * entry otherwise.
			 */
			Fd _cover(Fd const &dir, std::string const &path)
			{
				std::string const what = "a cover of '" + path + "'";
				struct stat st;
				if (fstat(dir.get(), &st) != 0)
					fail("cannot look at '" + path + "'");

				Fd cover;
				if (!_mounts_below(path)) {
					try { cover = _cover_by_overlay(dir, st, what); }
					catch (Failure const &) { /* a file system no overlay can lie on */ }
				}
				if (!cover.valid())
					cover = _cover_entry_by_entry(dir, st, what);
				attach(cover, dir, "'" + path + "'");
				_own_mounts.insert(mount_id(cover));

				/* a cover of a read-only directory must not make it writable */
				struct statvfs fs;
				if (fstatvfs(dir.get(), &fs) != 0)
					fail("cannot look at '" + path + "'");
				if (fs.f_flag & ST_RDONLY)
					_read_only_covers.emplace_back(dup(cover.get()));
				return cover;
			}

			/* an empty file or directory in one of our covers to mount on */
			Fd _make_mount_point(Fd const &dir, std::string const &name, bool directory,
			                     std::string const &path, bool in_cover = true)
			{
				if (in_cover && !_own(dir))
					refuse("'" + path + "' would be made outside the launcher's own mounts");

				int const made = directory
				               ? mkdirat(dir.get(), name.c_str(), 0700)
				               : openat(dir.get(), name.c_str(),
				                        O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
				if (made < 0)
					fail("cannot create '" + path + "'");
				if (!directory)
					close(made);

				/* the same modes whatever the umask */
				if (fchmodat(dir.get(), name.c_str(), directory ? 0755 : 0644, 0) != 0)
					fail("cannot set the mode of '" + path + "'");

				Fd at = open_beneath(dir, name, RESOLVE_NO_XDEV);
				if (!at.valid())
					fail("cannot open '" + path + "'");
				return at;
			}

		public:

			Binder() : _root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC))
			{
				if (!_root.valid())
					fail("cannot open '/'");
			}

			void bind(Bind const &b, Fd const &src)
			{
				std::string const where = "--bind destination '" + b.dst + "'";

				struct stat src_st;
				if (fstat(src.get(), &src_st) != 0)
					fail("--bind source '" + b.src + "'");

				std::vector<std::string> parts;
				for (size_t at = 1; at < b.dst.size(); ) {
					size_t const end = std::min(b.dst.find('/', at), b.dst.size());
					parts.push_back(b.dst.substr(at, end - at));
					at = end + 1;
				}

				/* every component opened once, relative to the one before */
				Fd          dir(dup(_root.get()));
				std::string path;
				size_t      found = 0;
				struct stat st { };
				for (; found < parts.size(); found++) {
					Fd next(openat(dir.get(), parts[found].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
					if (!next.valid() && errno == ENOENT)
						break;
					std::string const next_path = path + "/" + parts[found];
					if (!next.valid() || fstat(next.get(), &st) != 0)
						fail(where + ": cannot open '" + next_path + "'");

					struct statfs fs;
					if (fstatfs(next.get(), &fs) != 0)
						fail(where + ": cannot look at '" + next_path + "'");
					if (fs.f_type == PROC_SUPER_MAGIC)
						refuse(where + " lies under /proc ('" + next_path + "' is on the proc "
						       "file system), where nothing can be bound");
					if (S_ISLNK(st.st_mode))
						refuse(where + ": '" + next_path + "' is a symbolic link; give the path "
						       "without links");
					if (found + 1 < parts.size() && !S_ISDIR(st.st_mode))
						refuse(where + ": '" + next_path + "' is not a directory");
					dir  = std::move(next);
					path = next_path;
				}
				std::string const what = "'" + b.dst + "'";

				if (found == parts.size()) {
					if (S_ISDIR(st.st_mode) != S_ISDIR(src_st.st_mode))
						refuse("--bind '" + b.src + "' and '" + b.dst + "': one is a directory, "
						       "the other is not");
					attach(clone_tree(src, b.read_only, "'" + b.src + "'"), dir, what);
					return;
				}

				/* 'dir' is the deepest directory of DST that exists */
				if (!_own(dir)) {
					dir = _cover(dir, path.empty() ? "/" : path);
					if (path.empty()) {
						_root = Fd(dup(dir.get()));
						_root_covered = true;
					}
				}
				for (; found < parts.size(); found++) {
					path += "/" + parts[found];
					bool const last = found + 1 == parts.size();
					dir = _make_mount_point(dir, parts[found], !last || S_ISDIR(src_st.st_mode), path);
				}
				attach(clone_tree(src, b.read_only, "'" + b.src + "'"), dir, what);
			}

			/* the covered root becomes the root, the host's is let go */
			void finish()
			{
				for (Fd const &cover : _read_only_covers) {
					mount_attr attr { };
					attr.attr_set = MOUNT_ATTR_RDONLY;
					if (mount_setattr(cover.get(), "", AT_EMPTY_PATH, &attr, sizeof(attr)) != 0)
						fail("cannot make a cover read-only");
				}

				if (!_root_covered)
					return;
				if (fchdir(_root.get()) != 0)
					fail("cannot enter the new root");
				if (syscall(SYS_pivot_root, ".", ".") != 0)
					fail("cannot change to the new root");
				if (umount2(".", MNT_DETACH) != 0)
					fail("cannot let go of the old root");
				if (chdir("/") != 0)
					fail("cannot enter the new root");
			}
	};

	/* the component needs none of the user namespace's capabilities */
	void drop_capabilities()
	{
		__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct   data[2] { };
		if (syscall(SYS_capset, &header, data) != 0)
			fail("cannot drop the capabilities of the namespace");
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

		/* each source opened once, before any mount can change what its path shows */
		std::vector<Fd> sources;
		for (Bind const &b : binds) {
			sources.emplace_back(open(b.src.c_str(), O_PATH | O_CLOEXEC));
			if (!sources.back().valid())
				fail("--bind source '" + b.src + "'");
		}

		Binder binder;
		for (size_t i = 0; i < binds.size(); i++)
			binder.bind(binds[i], sources[i]);
		binder.finish();

		/* the working directory, found again through the new mounts */
		if (chdir(cwd) != 0 && chdir("/") != 0)
			fail("cannot enter '/'");

		/* no set-user-ID program may gain rights inside the namespace */
		if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
			fail("cannot forbid new privileges");
		if (!was_root)
			drop_capabilities();
	}
	catch (Failure const &f) {
		error = f.message;
		return false;
	}
	return true;
}
