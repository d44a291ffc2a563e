/*
 * The launcher's side of --isolate: everything is opened here, on the
 * host, once; bubblewrap is given descriptors, never a path to open again.
 */

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ombrel-run/files/failure.h>
#include <ombrel-run/start/component.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/isolate/isolate.h>
#include <ombrel-run/isolate/isolated_view.h>
#include <ombrel-run/isolate/shared_objects.h>

namespace {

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
			paths.push_back(component);
			for (std::string const &p : needed_objects(component))
				paths.push_back(p);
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
}


int run_isolated(Options const &options, std::vector<char> const *config, int log_fd)
{
	/* bubblewrap, by its fixed path, opened once and started by the descriptor */
	Fd const bwrap(open(OMBREL_RUN_BWRAP, O_PATH | O_CLOEXEC));
	struct stat bwrap_st;
	if (!bwrap.valid() || fstat(bwrap.get(), &bwrap_st) != 0 || !S_ISREG(bwrap_st.st_mode)
	 || !(bwrap_st.st_mode & S_IXUSR)) {
		std::string const why = !bwrap.valid() ? strerror(errno) : "not an executable file";
		return failure("--isolate needs bubblewrap, and '" OMBREL_RUN_BWRAP "' is missing: "
		               + why + " (install Debian's package 'bubblewrap')");
	}

	Passed passed;

	/* the component, opened once: a missing one is told as without --isolate */
	std::string const component = absolute(options.component);
	if (component.empty())
		return failure(std::string("cannot make the component's path absolute: ") + strerror(errno));
	int const component_fd = passed.keep(open(options.component.c_str(), O_PATH | O_CLOEXEC));
	struct stat st;
	if (component_fd < 0 || fstat(component_fd, &st) != 0) {
		int const e = errno;
		return failure("'" + options.component + "': " + strerror(e),
		               e == ENOENT || e == ENOTDIR ? EXIT_NOT_FOUND : EXIT_NOT_LOADABLE);
	}
	if (S_ISDIR(st.st_mode))
		return failure("'" + options.component + "' is a directory, not a component",
		               EXIT_NOT_LOADABLE);

	std::string error;
	std::vector<View_bind> objects, view;
	if (!shared_objects(component, objects, error) || !plan_view(options.binds, objects, view, error))
		return failure(error);

	std::vector<std::string> args = { OMBREL_RUN_BWRAP,
		"--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-cgroup-try",
		"--cap-drop", "ALL", "--cap-add", "CAP_SETPCAP", "--die-with-parent", "--new-session", "--clearenv" };
	if (options.no_network)
		args.push_back("--unshare-net");
	for (Fixed_entry const &e : fixed_entries)
		args.insert(args.end(), { e.bubblewrap_option, e.path });

	/* each source opened once, links followed as for any command's argument */
	for (View_bind const &v : view) {
		int const fd = v.dst == component ? component_fd : passed.keep(open(v.src.c_str(), O_PATH | O_CLOEXEC));
		if (fd < 0)
			return failure((v.shared_object ? "cannot open the shared object '"
			                                : "--bind source '") + v.src + "': " + strerror(errno));
		args.insert(args.end(), { v.read_only ? "--ro-bind-fd" : "--bind-fd",
		                          std::to_string(fd), v.dst });
	}
	args.insert(args.end(), { "--remount-ro", "/" });
	std::string const libraries = library_path(view);
	if (!libraries.empty())
		args.insert(args.end(), { "--setenv", "LD_LIBRARY_PATH", libraries });

	/* the part inside: the configuration and the log as descriptors, a pipe to say it started */
	int const config_fd = config ? passed.keep(config_file(*config)) : -1;
	if (config && config_fd < 0)
		return failure(std::string("cannot hand the configuration on: ") + strerror(errno));
	int const passed_log = log_fd >= 0 ? passed.keep(fcntl(log_fd, F_DUPFD_CLOEXEC, 3)) : -1;
	int started[2];
	if (pipe2(started, O_CLOEXEC) != 0)
		return failure(std::string("cannot make a pipe: ") + strerror(errno));
	int const started_fd = passed.keep(fcntl(started[1], F_DUPFD_CLOEXEC, 3));
	close(started[1]);
	if (started_fd < 0 || (log_fd >= 0 && passed_log < 0)) {
		close(started[0]);
		return failure(std::string("cannot hand a descriptor on: ") + strerror(errno));
	}
	args.insert(args.end(), { "--", objects[0].dst, "--isolated-part", std::to_string(started_fd),
	                          std::to_string(config_fd), std::to_string(passed_log), component });

	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	char *const envp[] = { nullptr };

	fflush(nullptr);
	pid_t const pid = fork();
	if (pid < 0) {
		close(started[0]);
		return failure(std::string("cannot start bubblewrap: ") + strerror(errno));
	}
	if (pid == 0) {
		passed.let_through();
		syscall(SYS_execveat, bwrap.get(), "", argv.data(), envp, AT_EMPTY_PATH);
		static char const message[] = "ombrel-run: cannot start bubblewrap\n";
		if (write(STDERR_FILENO, message, sizeof(message) - 1) < 0) { }
		_exit(EXIT_LAUNCHER_FAILED);
	}
	passed.close_all();

	/* a byte from the part inside once it runs; none when bubblewrap failed before */
	char byte;
	ssize_t n;
	while ((n = read(started[0], &byte, 1)) < 0 && errno == EINTR) { }
	close(started[0]);

	int status = 0;
	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			return failure(std::string("cannot wait for bubblewrap: ") + strerror(errno));

	if (n != 1)
		return failure("cannot make the isolated root: bubblewrap failed"
		               + (WIFEXITED(status) ? std::string(" (see its message above)")
		                                    : " (killed by signal " + std::to_string(WTERMSIG(status)) + ")"));
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return WEXITSTATUS(status);
}


bool isolated_view_lines(Options const &options, std::vector<std::string> &lines,
                         std::string &error)
{
	std::string const component = options.component.empty() ? "" : absolute(options.component);
	std::vector<View_bind> objects, view;
	if (!shared_objects(component, objects, error) || !plan_view(options.binds, objects, view, error))
		return false;

	lines.clear();
	lines.push_back("/: an empty, read-only root holding only what follows");
	for (Fixed_entry const &e : fixed_entries)
		lines.push_back(std::string(e.path) + ": " + e.shows);
	for (View_bind const &v : view) {
		if (v.shared_object)
			lines.push_back(v.dst + ": read-only, a shared object the component starts with");
		else
			lines.push_back(v.dst + ": '" + v.src + "' of the host, "
			                + (v.read_only ? "read-only" : "writable"));
	}
	if (component.empty())
		lines.push_back("(no COMPONENT given: the shared objects it starts with are not listed)");
	return true;
}
