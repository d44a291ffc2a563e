/*
 * ombrel-run --isolate run as root: the component is uid 0 without
 * capabilities, and reaches nothing that is the whole machine's and that
 * only a file's mode or its uid would guard: no kernel setting under
 * /proc, no keyring, no user namespace of its own, no terminal to push
 * input into, no shared object to write. Each request made without
 * --isolate shows that it would find what it looks for.
 */

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <e2e/look_around.h>
#include <support/scratch_dir.h>

namespace {

#define SKIP_UNLESS_ROOT() \
	do { if (geteuid() != 0) GTEST_SKIP() << "the confinement matters when the launcher runs as root"; } while (0)

/* every path in the space-separated 'list' lies below 'dir' */
bool all_below(std::string const &list, std::string const &dir)
{
	for (size_t at = 0; at < list.size(); ) {
		size_t const end = std::min(list.find(' ', at), list.size());
		if (list.compare(at, dir.size(), dir) != 0)
			return false;
		at = end + 1;
	}
	return true;
}

} // namespace


/*
 * No file under /proc outside the processes' own directories opens for
 * writing, but the pressure files any user may (they make a watch, not a
 * setting): kernel.core_pattern above all, the program a crash starts as
 * root. Nothing is ever written: an open is the whole test.
 */
TEST(Confinement, no_kernel_setting_opens_for_writing)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	SKIP_UNLESS_ROOT();
	std::string const config = requests({ "writable:/proc", "open-write:/proc/sys/kernel/core_pattern",
	                                      "open-write:/proc/sysrq-trigger", "read:/proc/sys/kernel/ostype" });

	Process_result const in = launch({ "--isolate" }, config);
	ASSERT_EQ(in.status, 0) << in.err;
	auto inside = answers(in.out);
	std::string const writable = inside["writable:/proc"];
	EXPECT_TRUE(writable == "none" || all_below(writable, "/proc/pressure/")) << writable;
	EXPECT_EQ(inside["open-write:/proc/sys/kernel/core_pattern"], "EROFS");
	EXPECT_TRUE(inside["open-write:/proc/sysrq-trigger"] == "EROFS"
	         || inside["open-write:/proc/sysrq-trigger"] == "ENOENT") << inside["open-write:/proc/sysrq-trigger"];
	/* still there to read */
	EXPECT_EQ(inside["read:/proc/sys/kernel/ostype"], "Linux");

	Process_result const out = launch({}, config);
	ASSERT_EQ(out.status, 0) << out.err;
	EXPECT_EQ(answers(out.out)["open-write:/proc/sys/kernel/core_pattern"], "ok");
}


/*
 * The filter's calls are refused: the kernel's keyrings, a user namespace
 * of its own, a userfaultfd, a perf event; clone3 is not there, and
 * threads still start. Each is
 * made without --isolate too, where root gets it.
 */
TEST(Confinement, the_filtered_system_calls_are_refused)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	SKIP_UNLESS_ROOT();
	std::vector<std::string> const refused = { "keyring", "keyring-32", "user-namespace",
	                                           "user-namespace-clone", "userfaultfd", "perf-event" };
	std::vector<std::string> asks = refused;
	asks.insert(asks.end(), { "thread", "user-namespace-clone3" });

	Process_result const in = launch({ "--isolate" }, requests(asks));
	ASSERT_EQ(in.status, 0) << in.err;
	auto inside = answers(in.out);
	auto host = answers(launch({}, requests(asks)).out);
	for (std::string const &call : refused) {
#if !defined(__x86_64__)
		if (call == "keyring-32")
			continue;
#endif
		/* the 32-bit system call table is filtered too, else the process would end */
		EXPECT_EQ(inside[call], "EPERM") << call;
		EXPECT_EQ(host[call], "ok") << call;
	}
	EXPECT_EQ(inside["thread"], "ok");
	/* clone3's flags are out of a filter's reach: the C library falls back to clone */
	EXPECT_EQ(inside["user-namespace-clone3"], "ENOSYS");
	EXPECT_EQ(host["user-namespace-clone3"], "ok");
}


/* SysV IPC objects, the host name and the cgroup root are the component's own: the namespaces are new */
TEST(Confinement, the_ipc_uts_and_cgroup_namespaces_are_its_own)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Process_result const in = launch({ "--isolate" }, requests({ "link:/proc/self/ns/ipc", "link:/proc/self/ns/uts",
	                                                              "link:/proc/self/ns/cgroup" }));
	ASSERT_EQ(in.status, 0) << in.err;
	for (char const *ns : { "ipc", "uts", "cgroup" }) {
		char own[64] = { };
		ASSERT_GT(readlink((std::string("/proc/self/ns/") + ns).c_str(), own, sizeof(own) - 1), 0);
		std::string const inside = answers(in.out)[std::string("link:/proc/self/ns/") + ns];
		EXPECT_EQ(inside.rfind(std::string(ns) + ":[", 0), 0u) << ns << ": " << inside;
		EXPECT_NE(inside, own) << ns;
	}
}


/*
 * The component is loaded inside the root: its static constructors see
 * what main sees. The working directory stays where the root has that
 * path, else it is "/".
 */
TEST(Confinement, constructors_and_the_working_directory_are_inside)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Scratch_dir const scratch("confine-cwd");
	std::string const config = scratch.write("config.xml", requests({ "constructor", "list:/", "cwd" }));
	char component_dir[PATH_MAX];
	ASSERT_TRUE(realpath(look_around.c_str(), component_dir));
	*strrchr(component_dir, '/') = 0;  /* in the root, with the shared objects */

	Process_result const away = run_process({ OMBREL_RUN, "--isolate", "--config", config, look_around },
	                                        "", {}, scratch.path);
	ASSERT_EQ(away.status, 0) << away.err;
	auto a = answers(away.out);
	EXPECT_EQ(a["constructor"], a["list:/"]);
	EXPECT_EQ(a["list:/"].find("etc"), std::string::npos) << a["list:/"];
	EXPECT_EQ(a["cwd"], "/");

	Process_result const near = run_process({ OMBREL_RUN, "--isolate", "--config", config, look_around },
	                                        "", {}, component_dir);
	ASSERT_EQ(near.status, 0) << near.err;
	EXPECT_EQ(answers(near.out)["cwd"], component_dir);

	/* without --isolate the constructor sees the host's root */
	Process_result const host = run_process({ OMBREL_RUN, "--config", config, look_around }, "", {}, scratch.path);
	ASSERT_EQ(host.status, 0) << host.err;
	EXPECT_NE(answers(host.out)["constructor"].find("etc"), std::string::npos) << host.out;
}


/* every shared object the component starts with is read-only, as --check says */
TEST(Confinement, the_shared_objects_do_not_open_for_writing)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	SKIP_UNLESS_ROOT();
	Scratch_dir const scratch("confine-objects");
	std::string const config_file = scratch.write("config.xml", "<config/>");
	Process_result const check = run_process({ OMBREL_RUN, "--check", "--json", "--isolate",
	                                           "--config", config_file, look_around });
	ASSERT_EQ(check.status, 0) << check.err;
	std::vector<std::string> asks;
	nlohmann::json const report = nlohmann::json::parse(check.out);
	for (std::string const line : report.at("isolated_view"))
		if (line.find(": read-only, a shared object") != std::string::npos)
			asks.push_back("open-write:" + line.substr(0, line.find(':')));
	ASSERT_GE(asks.size(), 3u) << check.out;  /* the launcher, vireon.lib.so, the component, ... */

	Process_result const in = launch({ "--isolate" }, requests(asks));
	ASSERT_EQ(in.status, 0) << in.err;
	/* a file some process is starting (the loader, the launcher) is busy
	 * (ETXTBSY) before its mount is looked at: those that are never
	 * started must be read-only */
	auto a = answers(in.out);
	for (std::string const &ask : asks)
		EXPECT_TRUE(a[ask] == "EROFS" || a[ask] == "ETXTBSY") << ask << ": " << a[ask];
	char library[PATH_MAX], component[PATH_MAX];
	ASSERT_TRUE(realpath(VIREON_LIBRARY, library) && realpath(look_around.c_str(), component));
	EXPECT_EQ(a[std::string("open-write:") + library], "EROFS");
	EXPECT_EQ(a[std::string("open-write:") + component], "EROFS");
}


namespace {

/* the launcher started in a session of its own whose controlling terminal is a new pseudo-terminal */
Process_result run_on_a_terminal(std::vector<std::string> const &args)
{
	int const master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return { -2, "", std::string("no pseudo-terminal: ") + strerror(errno) };
	std::string const slave = ptsname(master);
	std::vector<char *> argv;
	for (std::string const &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);

	pid_t const pid = fork();
	if (pid == 0) {
		setsid();
		int const tty = open(slave.c_str(), O_RDWR);  /* the session's controlling terminal now */
		if (tty < 0 || dup2(tty, 0) < 0 || dup2(tty, 1) < 0 || dup2(tty, 2) < 0)
			_exit(99);
		execv(argv[0], argv.data());
		_exit(98);
	}
	Process_result r;
	char buf[4096];
	for (ssize_t n; (n = read(master, buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR); )
		if (n > 0)
			r.out.append(buf, (size_t)n);
	close(master);
	int status = 0;
	waitpid(pid, &status, 0);
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	for (size_t at; (at = r.out.find('\r')) != std::string::npos; )
		r.out.erase(at, 1);
	return r;
}

} // namespace


/*
 * Started from a terminal, the component still writes to it, but has no
 * controlling terminal: /dev/tty does not open and no input can be pushed
 * into the terminal for the shell to run as its caller
 */
TEST(Confinement, the_terminal_it_was_started_from_is_not_its_controlling_one)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Scratch_dir const scratch("confine-tty");
	std::string const config = scratch.write("config.xml", requests({ "tty", "push-input" }));

	Process_result const in = run_on_a_terminal({ OMBREL_RUN, "--isolate", "--config", config, look_around });
	if (in.status == -2)
		GTEST_SKIP() << in.err;
	ASSERT_EQ(in.status, 0) << in.out;
	EXPECT_EQ(answers(in.out)["tty"], "ENXIO") << in.out;
	EXPECT_EQ(answers(in.out)["push-input"], "EPERM") << in.out;

	Process_result const out = run_on_a_terminal({ OMBREL_RUN, "--config", config, look_around });
	ASSERT_EQ(out.status, 0) << out.out;
	EXPECT_EQ(answers(out.out)["tty"], "ok") << out.out;
}


namespace {

char const placeholder[] = "libvireon_placeholder_needed_name_0123456789abcdef.so";

/*
 * d/component.lib.so needing the library 'name' (in place of the
 * placeholder's), found next to it, d/NAME, a copy of a real one
 */
struct Odd_name_fixture
{
	Scratch_dir scratch { "confine-names" };
	std::string dir = scratch.path + "/d", component = dir + "/component.lib.so";

	explicit Odd_name_fixture(std::string const &name)
	{
		chmod(scratch.path.c_str(), 0755);
		mkdir(dir.c_str(), 0755);
		std::ifstream in(NEEDS_PLACEHOLDER_COMPONENT, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		size_t const at = bytes.find(placeholder);
		if (at == std::string::npos || name.size() > strlen(placeholder))
			ADD_FAILURE() << "no room for the name in " << NEEDS_PLACEHOLDER_COMPONENT;
		else
			bytes.replace(at, name.size() + 1, name + '\0');
		std::ofstream(component, std::ios::binary) << bytes;
		chmod(component.c_str(), 0755);
		std::filesystem::copy_file(PLACEHOLDER_LIBRARY, dir + "/" + name);
	}
};

} // namespace


/*
 * A needed name with a line feed in it, "secret\n\t", is found next to the
 * component, and the loader's listing then shows "secret" at the start of
 * a line of its own: the link d/secret to a root-only file must not enter
 * the isolated root as a shared object
 */
TEST(Confinement, a_needed_name_cannot_pass_a_host_file_for_a_shared_object)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Odd_name_fixture const f("secret\n\t");
	std::string const secret = f.scratch.write("secret", "root's secret\n");
	chmod(secret.c_str(), 0600);
	ASSERT_EQ(symlink(secret.c_str(), (f.dir + "/secret").c_str()), 0);
	std::string const config = f.scratch.write("config.xml", "<config/>");

	for (bool check : { true, false }) {
		SCOPED_TRACE(check ? "--check" : "a start");
		std::vector<std::string> args = { OMBREL_RUN, "--isolate", "--config", config, f.component };
		if (check)
			args.insert(args.begin() + 1, "--check");
		Process_result const r = run_process(args);
		EXPECT_EQ(r.status, 125) << r.out << r.err;
		EXPECT_EQ(r.out.find(f.dir + "/secret"), std::string::npos) << r.out;
		EXPECT_NE(r.err.find("ombrel-run: cannot isolate '" + f.component + "': '" + f.component
		                     + "' needs a library by a name or from a search path with a control byte"),
		          std::string::npos) << r.err;
		EXPECT_NE(r.err.find("'secret\\n\\t'"), std::string::npos) << r.err;
	}

	/* the same component with a plain name starts, its library in the view */
	Odd_name_fixture const plain(placeholder);
	Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--config", config, plain.component });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.out.find(plain.dir + "/" + placeholder + ": read-only, a shared object"), std::string::npos) << r.out;
}


/* killed, the launcher takes the isolated component with it: nothing of it runs on */
TEST(Confinement, the_component_ends_with_the_launcher)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Scratch_dir const scratch("confine-parent");
	std::string const config = scratch.write("config.xml", requests({ "sleep:60" }));
	int out[2];
	ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
	pid_t const pid = fork();
	if (pid == 0) {
		dup2(out[1], 1);
		execl(OMBREL_RUN, OMBREL_RUN, "--isolate", "--config", config.c_str(), look_around.c_str(), nullptr);
		_exit(98);
	}
	close(out[1]);
	std::string said;
	char buf[256];
	for (ssize_t n; said.find("sleeping") == std::string::npos && (n = read(out[0], buf, sizeof(buf))) > 0; )
		said.append(buf, (size_t)n);
	ASSERT_NE(said.find("sleep:60 = sleeping"), std::string::npos) << said;

	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	/* the end of the pipe comes once the component's end of it is closed: when it ended */
	pollfd p { out[0], POLLIN, 0 };
	ASSERT_EQ(poll(&p, 1, 10000), 1) << "the component still runs";
	EXPECT_EQ(read(out[0], buf, sizeof(buf)), 0);
	close(out[0]);
}


/*
 * A library the loader finds through its cache alone (here a cache of the
 * test's own, laid over /etc/ld.so.cache in a mount namespace of the
 * test's) is found inside too, where the root holds no cache: its
 * directory is the part inside's LD_LIBRARY_PATH
 */
TEST(Confinement, a_library_only_the_cache_finds_is_found_inside)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	SKIP_UNLESS_ROOT();
	if (access("/usr/bin/unshare", X_OK) != 0 || access("/sbin/ldconfig", X_OK) != 0)
		GTEST_SKIP() << "unshare and ldconfig are needed to make a cache of the test's own";
	Scratch_dir const scratch("confine-cache");
	std::string const component = scratch.path + "/component.lib.so", libraries = scratch.path + "/libraries";
	mkdir(libraries.c_str(), 0755);
	std::filesystem::copy_file(NEEDS_PLACEHOLDER_COMPONENT, component);
	std::filesystem::copy_file(PLACEHOLDER_LIBRARY, libraries + "/" + placeholder);
	std::string const conf = scratch.write("ld.so.conf", "include /etc/ld.so.conf.d/*.conf\n" + libraries + "\n");
	std::string const script =
		"/sbin/ldconfig -X -C " + scratch.path + "/ld.so.cache -f " + conf + " || exit 99\n"
		"mount --bind " + scratch.path + "/ld.so.cache /etc/ld.so.cache || exit 99\n"
		"exec " OMBREL_RUN " \"$@\" " + component;
	for (bool isolated : { false, true }) {
		SCOPED_TRACE(isolated ? "--isolate" : "plain");
		std::vector<std::string> args = { "/usr/bin/unshare", "--mount", "--propagation", "private",
		                                   "/bin/sh", "-c", script, "sh" };
		if (isolated)
			args.push_back("--isolate");
		Process_result const r = run_process(args);
		ASSERT_NE(r.status, 99) << r.err;
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_NE(r.out.find("argv[0]="), std::string::npos) << r.out;
	}
}
