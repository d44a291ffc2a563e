/*
 * The launcher's side of --isolate: everything is opened here, on the
 * host, once; bubblewrap is given descriptors, never a path to open again.
 */

#include <algorithm>
#include <cerrno>
#include <optional>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/failure.h>
#include <ombrel-run/start/component.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/isolate/isolate.h>
#include <ombrel-run/report/isolated_report.h>
#include <ombrel-run/isolate/isolated_proc.h>
#include <ombrel-run/isolate/isolated_view.h>
#include <ombrel-run/isolate/qt_view.h>
#include <ombrel-run/start/shared_objects.h>
#include <ombrel-run/isolate/system_call_filter.h>
#include <ombrel-run/isolate/view_tree.h>
#include <ombrel-run/binds/failure.h>

namespace {

	/* Whether the root directory is a chroot's: not init's where init's
	 * is to be seen, else not a mount point, or a bind of a directory */
	bool in_a_chroot()
	{
		struct stat root, init_root;
		if (stat("/", &root) != 0)
			return false;
		if (stat("/proc/1/root/", &init_root) == 0)
			return root.st_dev != init_root.st_dev || root.st_ino != init_root.st_ino;
		FILE *const mounts = fopen("/proc/self/mountinfo", "re");
		if (!mounts)
			return false;
		/* fields: id, parent, device, the mount's root, its mount point, ... */
		char line[4096], mount_root[PATH_MAX], mount_point[PATH_MAX];
		bool root_mounted = false, whole = false;
		while (fgets(line, sizeof(line), mounts))
			if (sscanf(line, "%*s %*s %*s %4095s %4095s", mount_root, mount_point) == 2
			 && !strcmp(mount_point, "/")) {
				root_mounted = true;
				whole = !strcmp(mount_root, "/");
			}
		fclose(mounts);
		return !root_mounted || !whole;
	}

	/* in a chroot bubblewrap cannot find the descriptors it is handed */
	std::string chroot_hint()
	{
		return in_a_chroot() ? "; this looks like a chroot, where bubblewrap cannot find the "
		                       "descriptors the launcher hands it (\"Can't find source path "
		                       "/proc/self/fd/N\"): run --isolate outside the chroot" : "";
	}

	/* descriptors bubblewrap inherits, and nothing else: each is opened
	 * close-on-exec and let through in the child that runs bubblewrap */
	struct Passed
	{
		std::vector<int> fds { };

		~Passed() { close_all(); }

		/* in the child, right before the exec */
		void let_through() const
		{
			for (int fd : fds)
				fcntl(fd, F_SETFD, 0);
		}

		void close_all()
		{
			for (int fd : fds)
				close(fd);
			fds.clear();
		}

		/* 'fd' to be let through to bubblewrap */
		int keep(int fd)
		{
			if (fd >= 0)
				fds.push_back(fd);
			return fd;
		}
	};

	std::string absolute(std::string const &path)
	{
		if (path[0] == '/')
			return lexically_clean(path);
		char cwd[PATH_MAX];
		if (!getcwd(cwd, sizeof(cwd)))
			return "";
		return lexically_clean(std::string(cwd) + "/" + path);
	}

	/* the launcher, which serves the platform too, its libraries and the component's, each once */
	bool shared_objects(std::string const &component, std::vector<View_bind> &objects,
	                    std::string &error)
	{
		char exe[PATH_MAX];
		ssize_t const len = readlink("/proc/self/exe", exe, sizeof(exe));
		if (len <= 0 || (size_t)len == sizeof(exe)) {
			error = "cannot isolate: the launcher's own path is unknown";
			return false;
		}
		/* the launcher's own file, the running one, whatever its path shows now */
		objects = { { "/proc/self/exe", std::string(exe, (size_t)len), true, true } };

		std::vector<std::string> paths = loaded_objects();
		if (!component.empty()) {
			std::vector<std::string> needed;
			if (!needed_objects(component, needed, error))
				return false;
			paths.push_back(component);
			paths.insert(paths.end(), needed.begin(), needed.end());
		}
		for (std::string const &p : paths) {
			bool known = false;
			for (View_bind const &o : objects)
				known |= o.dst == p;
			if (!known)
				objects.push_back({ p, p, true, true });
		}
		return true;
	}

	/* the shared objects and the planned view: the start's, --qt-view's, the binds */
	bool view_of(Options const &options, std::string const &component, std::vector<View_bind> &objects,
	             std::vector<View_bind> &view, std::string &error)
	{
		if (!shared_objects(component, objects, error))
			return false;
		std::vector<Bind> binds = options.binds;
		std::vector<std::string> added;
		if (options.qt_view && !component.empty() && !add_qt_view(objects, binds, added, error))
			return false;
		if (!plan_view(binds, objects, view, error))
			return false;
		for (View_bind &v : view)
			if (std::find(added.begin(), added.end(), v.dst) != added.end())
				v.given_by = "--qt-view";
		return true;
	}

	/* the system's library directories, which the loader searches without its cache */
	bool system_directory(std::string const &dir)
	{
		for (char const *d : { "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib",
		                       "/usr/lib", "/lib64", "/usr/lib64" })
			if (dir == d)
				return true;
		return false;
	}

	/*
	 * The directories of the objects that only the loader's cache finds,
	 * which the isolated root does not hold: the part inside finds them
	 * by LD_LIBRARY_PATH instead
	 */
	std::string library_path(std::vector<View_bind> const &view)
	{
		std::string path;
		for (View_bind const &v : view) {
			if (!v.shared_object)
				continue;
			std::string const dir = v.dst.substr(0, v.dst.rfind('/'));
			if (dir.empty() || system_directory(dir)
			 || (":" + path + ":").find(":" + dir + ":") != std::string::npos)
				continue;
			path += (path.empty() ? "" : ":") + dir;
		}
		return path;
	}

	/* the configuration's text in a sealed memory file */
	int config_file(std::vector<char> const &text)
	{
		int const fd = memfd_create("ombrel-run configuration", MFD_ALLOW_SEALING | MFD_CLOEXEC);
		if (fd < 0)
			return -1;
		for (size_t done = 0; done < text.size(); ) {
			ssize_t const n = write(fd, text.data() + done, text.size() - done);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0) {
				close(fd);
				return -1;
			}
			done += (size_t)n;
		}
		if (fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0
		 || lseek(fd, 0, SEEK_SET) != 0) {
			close(fd);
			return -1;
		}
		return fd;
	}

	/* bubblewrap, by its fixed path, opened once and started by the descriptor */
	int open_bubblewrap(Fd &bwrap)
	{
		bwrap = Fd(open(OMBREL_RUN_BWRAP, O_PATH | O_CLOEXEC));
		struct stat st;
		if (bwrap.valid() && fstat(bwrap.get(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR))
			return 0;
		std::string const why = !bwrap.valid() ? strerror(errno) : "not an executable file";
		return failure("--isolate needs bubblewrap, and '" OMBREL_RUN_BWRAP "' is missing: "
		               + why + " (install Debian's package 'bubblewrap')");
	}

	/* what bubblewrap is started with */
	struct Plan
	{
		std::vector<std::string> args { OMBREL_RUN_BWRAP };
		Passed                   passed { };
		Fd                       started { };  /* a byte once the part inside runs */
		std::string              component { };
		int                      component_fd = -1;
		Isolated_report          report { };   /* --report-missing: strace starts bubblewrap */
		std::optional<View_tree> tree { };     /* the view made by the launcher, where it may */

		void add(std::initializer_list<std::string> more) { args.insert(args.end(), more); }
	};

	/* the component, opened once: a missing one is told as without --isolate */
	int open_component(Options const &options, Plan &plan)
	{
		plan.component = absolute(options.component);
		if (plan.component.empty())
			return failure(std::string("cannot make the component's path absolute: ") + strerror(errno));
		plan.component_fd = plan.passed.keep(open(options.component.c_str(), O_PATH | O_CLOEXEC));
		struct stat st;
		if (plan.component_fd < 0 || fstat(plan.component_fd, &st) != 0) {
			int const e = errno;
			return failure("'" + options.component + "': " + strerror(e),
			               e == ENOENT || e == ENOTDIR ? EXIT_NOT_FOUND : EXIT_NOT_LOADABLE);
		}
		if (S_ISDIR(st.st_mode))
			return failure("'" + options.component + "' is a directory, not a component",
			               EXIT_NOT_LOADABLE);
		return 0;
	}

	/*
	 * The entries of /proc that the kernel keeps one of for the whole
	 * machine and that only their files' modes guard, made read-only:
	 * the component may run as root. Each is the host's, opened here; the
	 * sysctls in it answer for the namespaces of whoever reads them.
	 */
	int add_kernel_settings(Plan &plan)
	{
		Fd const proc(open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
		struct statfs fs;
		if (!proc.valid() || fstatfs(proc.get(), &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC)
			return failure("cannot isolate: '/proc' is not the kernel's proc file system");
		for (char const *name : read_only_in_proc) {
			int const fd = plan.passed.keep(openat(proc.get(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
			if (fd >= 0)
				plan.add({ "--ro-bind-fd", std::to_string(fd), std::string("/proc/") + name });
			else if (errno != ENOENT)
				return failure(std::string("cannot open '/proc/") + name + "': " + strerror(errno));
		}
		/* where the host mounts binfmt_misc (on first use, often), a mount
		 * made there later would reach the read-only copy writable: a
		 * read-only empty directory covers it */
		struct stat st;
		if (fstatat(proc.get(), "sys/fs/binfmt_misc", &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0
		 && S_ISDIR(st.st_mode))
			plan.add({ "--tmpfs", "/proc/sys/fs/binfmt_misc", "--remount-ro", "/proc/sys/fs/binfmt_misc" });
		return 0;
	}

	/* namespaces, capabilities, the system call filter and the fixed entries */
	int add_confinement(Options const &options, Plan &plan)
	{
		plan.add({ "--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-cgroup-try",
		           "--cap-drop", "ALL", "--cap-add", "CAP_SETPCAP", "--die-with-parent",
		           "--new-session", "--clearenv" });
		if (options.no_network)
			plan.add({ "--unshare-net" });
		std::string error;
		int const filter = plan.passed.keep(system_call_filter(error));
		if (filter < 0)
			return failure(error);
		plan.add({ "--seccomp", std::to_string(filter) });
		return 0;
	}

	/* the fixed entries bubblewrap makes */
	int add_fixed_entries(Plan &plan)
	{
		for (Fixed_entry const &e : fixed_entries)
			plan.add({ e.bubblewrap_option, e.path });
		return add_kernel_settings(plan);
	}

	/* each source of the view opened once, links followed as for any command's argument */
	Fd open_source(View_bind const &v, Plan const &plan)
	{
		return Fd(v.dst == plan.component ? fcntl(plan.component_fd, F_DUPFD_CLOEXEC, 3)
		                                  : open(v.src.c_str(), O_PATH | O_CLOEXEC));
	}

	int source_failure(View_bind const &v)
	{
		return failure((v.shared_object ? "cannot open the shared object '" : "--bind source '")
		               + v.src + "': " + strerror(errno));
	}

	/*
	 * The view as one tree the launcher makes (view_tree.h), bubblewrap's
	 * root, the fixed /dev and /tmp in it; the part inside mounts /proc
	 * (isolated_proc.h) with the one capability more it is left for that
	 */
	int add_tree(std::vector<View_bind> const &view, Plan &plan)
	{
		View_tree &tree = plan.tree.emplace(view.size() + 16);
		tree.devices("/dev");
		tree.directory("/proc");
		tree.tmpfs("/tmp");
		for (View_bind const &v : view) {
			Fd source = open_source(v, plan);
			if (!source.valid())
				return source_failure(v);
			/* a shared object lies where it is shown: its source may be /proc/self/exe */
			tree.bind(std::move(source), v.shared_object ? v.dst : v.src, v.dst, v.read_only);
		}
		/* by its path in the child's own mount namespace, which nothing else reaches: bubblewrap
		 * binds no descriptor with devices allowed, and the devices of its /dev must work */
		plan.add({ "--dev-bind", View_tree::attached_at, "/" });
		if (tree.privileged() && part_mounts_proc) {
			plan.add({ "--cap-add", "CAP_SYS_ADMIN" });
			return 0;
		}
		plan.add({ "--proc", "/proc" });
		return add_kernel_settings(plan);
	}

	/* the view as bubblewrap's binds, one a source, on its empty root */
	int add_binds(std::vector<View_bind> const &view, Plan &plan)
	{
		if (int const status = add_fixed_entries(plan))
			return status;
		for (View_bind const &v : view) {
			int const fd = plan.passed.keep(open_source(v, plan).release());
			if (fd < 0)
				return source_failure(v);
			plan.add({ v.read_only ? "--ro-bind-fd" : "--bind-fd", std::to_string(fd), v.dst });
		}
		plan.add({ "--remount-ro", "/" });
		return 0;
	}

	/* --report-missing: the part notes the variables into a memory file it is handed */
	int add_report(Options const &, Plan &plan)
	{
		std::string error;
		if (!plan.report.prepare(error))
			return failure(error);
		if (!plan.report.on())
			return 0;
		if (!plan.report.pass([&] (int fd) { return plan.passed.keep(fd); }))
			return failure(std::string("cannot hand a descriptor on: ") + strerror(errno));
		for (std::string const &a : plan.report.hand_over())
			plan.add({ a });
		return 0;
	}

	/* the shared objects and the binds */
	int add_view(Options const &options, Plan &plan)
	{
		std::string error;
		std::vector<View_bind> objects, view;
		if (!view_of(options, plan.component, objects, view, error))
			return failure(error);
		bool const at_root = std::any_of(view.begin(), view.end(), [] (View_bind const &v) { return v.dst == "/"; });
		if (int const status = View_tree::possible() && !at_root ? add_tree(view, plan) : add_binds(view, plan))
			return status;
		std::string const libraries = library_path(view);
		if (!libraries.empty())
			plan.add({ "--setenv", "LD_LIBRARY_PATH", libraries });
		plan.add({ "--", objects[0].dst, "--isolated-part" });
		return 0;
	}

	/* the part inside: the configuration and the log as descriptors, a pipe to say it started */
	int add_part(std::vector<char> const *config, int log_fd, Plan &plan)
	{
		int const config_fd = config ? plan.passed.keep(config_file(*config)) : -1;
		if (config && config_fd < 0)
			return failure(std::string("cannot hand the configuration on: ") + strerror(errno));
		int const passed_log = log_fd >= 0 ? plan.passed.keep(fcntl(log_fd, F_DUPFD_CLOEXEC, 3)) : -1;
		int started[2];
		if (pipe2(started, O_CLOEXEC) != 0)
			return failure(std::string("cannot make a pipe: ") + strerror(errno));
		plan.started = Fd(started[0]);
		int const started_fd = plan.passed.keep(fcntl(started[1], F_DUPFD_CLOEXEC, 3));
		close(started[1]);
		if (started_fd < 0 || (log_fd >= 0 && passed_log < 0))
			return failure(std::string("cannot hand a descriptor on: ") + strerror(errno));
		plan.add({ std::to_string(started_fd), std::to_string(config_fd), std::to_string(passed_log),
		           plan.component });
		return 0;
	}

	/* the child's message when it could not start bubblewrap, told and waited for; else 0 */
	int child_failure(Fd const &why_not, pid_t pid)
	{
		char said[1024];
		size_t got = 0;
		for (ssize_t n; got < sizeof(said) && (n = read(why_not.get(), said + got, sizeof(said) - got)) != 0; )
			if (n > 0)
				got += (size_t)n;
			else if (errno != EINTR)
				break;
		if (got == 0)
			return 0;
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
		return failure(std::string(said, got));
	}

	/* in the child: the tree made, bubblewrap started; else why not, on 'why' */
	[[noreturn]] void become_bubblewrap(Fd const &bwrap, Plan &plan, std::vector<char *> &argv, int why)
	{
		char *const envp[] = { nullptr };
		plan.passed.let_through();
		std::string message;
		try {
			if (plan.tree)
				plan.tree->make();
			syscall(SYS_execveat, plan.report.on() ? plan.report.strace_fd() : bwrap.get(), "",
			        argv.data(), envp, AT_EMPTY_PATH);
			message = std::string("cannot start bubblewrap: ") + strerror(errno);
		}
		catch (Failure const &f) {
			message = "cannot make the isolated root: " + f.message;
		}
		if (write(why, message.data(), message.size()) < 0) { }
		_exit(EXIT_LAUNCHER_FAILED);
	}

	/* bubblewrap started with the plan, waited for: the component's status or the launcher's */
	int start(Fd const &bwrap, Plan &plan)
	{
		if (plan.report.on())
			plan.args = plan.report.traced(plan.args);
		std::vector<char *> argv;
		for (std::string &a : plan.args)
			argv.push_back(a.data());
		argv.push_back(nullptr);

		/* why the child could not start bubblewrap, if it could not: nothing once it does */
		int why[2];
		if (pipe2(why, O_CLOEXEC) != 0)
			return failure(std::string("cannot make a pipe: ") + strerror(errno));
		Fd const why_not(why[0]);

		fflush(nullptr);
		pid_t const pid = fork();
		if (pid < 0)
			return failure(std::string("cannot start bubblewrap: ") + strerror(errno));
		if (pid == 0)
			become_bubblewrap(bwrap, plan, argv, why[1]);
		close(why[1]);
		plan.passed.close_all();
		/* bubblewrap finds a descriptor it binds again by /proc/self/fd, which a chroot's lacks */
		bool const handed_descriptors = std::any_of(plan.args.begin(), plan.args.end(), [] (std::string const &a) {
			return a == "--ro-bind-fd" || a == "--bind-fd"; });
		plan.tree.reset();
		if (int const status = child_failure(why_not, pid))
			return status;

		/* a byte from the part inside once it runs; none when bubblewrap failed before */
		char byte;
		ssize_t n;
		while ((n = read(plan.started.get(), &byte, 1)) < 0 && errno == EINTR) { }
		plan.started = Fd();

		int status = 0;
		while (waitpid(pid, &status, 0) < 0)
			if (errno != EINTR)
				return failure(std::string("cannot wait for bubblewrap: ") + strerror(errno));
		if (n != 1)
			return failure("cannot make the isolated root: bubblewrap failed"
			               + (WIFEXITED(status) ? std::string(" (see its message above)")
			                                    : " (killed by signal " + std::to_string(WTERMSIG(status)) + ")")
			               + (handed_descriptors ? chroot_hint() : ""));
		if (WIFSIGNALED(status))
			return 128 + WTERMSIG(status);
		return WEXITSTATUS(status);
	}
}


int run_isolated(Options const &options, std::vector<char> const *config, int log_fd)
{
	Fd bwrap;
	Plan plan;
	if (int const status = open_bubblewrap(bwrap))
		return status;
	for (auto step : { open_component, add_confinement, add_report, add_view })
		if (int const status = step(options, plan))
			return status;
	if (int const status = add_part(config, log_fd, plan))
		return status;
	int const status = start(bwrap, plan);
	if (plan.report.on())
		plan.report.write(options.binds);
	return status;
}


bool isolated_view_lines(Options const &options, std::vector<std::string> &lines,
                         std::string &error)
{
	std::string const component = options.component.empty() ? "" : absolute(options.component);
	std::vector<View_bind> objects, view;
	if (!view_of(options, component, objects, view, error))
		return false;

	lines.clear();
	lines.push_back("/: an empty, read-only root holding only what follows");
	for (Fixed_entry const &e : fixed_entries)
		lines.push_back(std::string(e.path) + ": " + e.shows);
	for (View_bind const &v : view) {
		if (!v.given_by.empty())
			lines.push_back(v.dst + ": read-only, " + (v.shared_object ? "a library Qt's plug-ins load"
			                                                            : "what Qt or its libraries read")
			                + " (" + v.given_by + ")");
		else if (v.shared_object)
			lines.push_back(v.dst + ": read-only, a shared object the component starts with");
		else
			lines.push_back(v.dst + ": '" + v.src + "' of the host, "
			                + (v.read_only ? "read-only" : "writable"));
	}
	if (component.empty())
		lines.push_back(std::string("(no COMPONENT given: the shared objects it starts with")
		                + (options.qt_view ? " and what --qt-view adds" : "") + " are not listed)");
	return true;
}
