/*
 * How the isolated root is made: every bind with bubblewrap's flags,
 * whoever runs the launcher (run as root, the launcher makes the binds
 * itself from the descriptors it opened; otherwise bubblewrap does), a
 * source that is replaced once the launcher opened it still what the
 * component sees, and nothing of it left in the host's mount table.
 */

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <support/isolation.h>
#include <support/process.h>
#include <support/scratch_dir.h>
#include <e2e/look_around.h>
#include <e2e/run_as.h>

namespace {

std::string read_file(std::string const &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

class Isolated_root : public testing::TestWithParam<bool> { };

/* where each entry lies and the flags of its mount, as bubblewrap gives them */
TEST_P(Isolated_root, every_bind_has_the_flags_bubblewrap_gives_it)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	std::vector<std::string> prefix;
	std::string why;
	if (!user_prefix(GetParam(), { OMBREL_RUN, look_around }, prefix, why))
		GTEST_SKIP() << why;

	Scratch_dir const scratch("isolated-root-flags");
	chmod(scratch.path.c_str(), 0755);
	std::string const shown = scratch.write("shown", "shown\n");
	chmod(shown.c_str(), 0644);
	mkdir((scratch.path + "/rw").c_str(), 0777);
	chmod((scratch.path + "/rw").c_str(), 0777);

	struct { std::string path, flags; } const cases[] = {
		{ "/",           "ro nosuid nodev" },   /* the empty root */
		{ look_around,   "ro nosuid nodev" },   /* a shared object the component starts with */
		{ "/srv/shown",  "ro nosuid nodev" },   /* --ro-bind of a file */
		{ "/srv/ro",     "ro nosuid nodev" },   /* --ro-bind of a directory */
		{ "/srv/rw",     "nosuid nodev" },      /* --bind */
		{ "/tmp",        "nosuid nodev" },      /* the private tmpfs */
		{ "/tmp/x11",    "ro nosuid nodev" },   /* a bind on it */
		{ "/dev/full",   "nosuid" },            /* bubblewrap's /dev, devices let through */
	};
	std::vector<std::string> asks;
	for (auto const &c : cases)
		asks.push_back("mount-flags:" + c.path);
	asks.push_back("write:/srv/rw/made");
	Process_result const r = launch({ "--isolate", "--ro-bind", shown + ":/srv/shown",
	                                  "--ro-bind", scratch.path + ":/srv/ro",
	                                  "--bind", scratch.path + "/rw:/srv/rw",
	                                  "--ro-bind", scratch.path + ":/tmp/x11" },
	                                requests(asks), prefix);
	ASSERT_EQ(r.status, 0) << r.err;
	auto a = answers(r.out);
	for (auto const &c : cases)
		EXPECT_EQ(a["mount-flags:" + c.path], c.flags) << c.path;
	EXPECT_EQ(a["write:/srv/rw/made"], "ok");
}

/*
 * Run as root, every entry of the view holds descriptors until bubblewrap
 * starts: 400 binds start under a soft limit of 256 open files, which the
 * component then has as before
 */
TEST(Isolated_root, many_binds_fit_a_low_limit_on_open_files_which_the_component_keeps)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	if (geteuid() != 0)
		GTEST_SKIP() << "the launcher makes the binds itself when it runs as root";
	if (access("/usr/bin/prlimit", X_OK) != 0)
		GTEST_SKIP() << "prlimit is not installed at /usr/bin/prlimit (Debian's package 'util-linux')";

	Scratch_dir const scratch("isolated-root-many");
	std::string const shown = scratch.write("shown", "shown\n");
	std::vector<std::string> args = { "/usr/bin/prlimit", "--nofile=256:4096", OMBREL_RUN, "--isolate" };
	for (int i = 0; i < 400; i++)
		args.insert(args.end(), { "--ro-bind", shown + ":/srv/" + std::to_string(i) });
	args.insert(args.end(), { "--config", "-", look_around });
	Process_result const r = run_process(args, requests({ "read:/srv/399", "open-files" }));
	ASSERT_EQ(r.status, 0) << r.err;
	auto a = answers(r.out);
	EXPECT_EQ(a["read:/srv/399"], "shown");
	EXPECT_EQ(a["open-files"], "256");
}

/* the children of 'parent' */
std::vector<pid_t> children_of(pid_t parent)
{
	std::istringstream in(read_file("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent)
	                                + "/children"));
	std::vector<pid_t> pids;
	for (pid_t pid; in >> pid; )
		pids.push_back(pid);
	return pids;
}

/* whether 'pid' or a process below it is the program 'comm' held at the start of the call 'number' */
bool held_in(pid_t pid, std::string const &comm, long number)
{
	std::string const proc = "/proc/" + std::to_string(pid);
	std::istringstream in(read_file(proc + "/syscall"));
	long at = -1;
	if (read_file(proc + "/comm") == comm + "\n" && in >> at && at == number)
		return true;
	for (pid_t child : children_of(pid))
		if (held_in(child, comm, number))
			return true;
	return false;
}

/*
 * A --bind source whose path leads elsewhere once the launcher opened the
 * directory it checked: that one is what the component sees, or, where
 * the launcher runs unprivileged and must find it again in its user
 * namespace, the start is refused. strace holds the process that makes
 * the mounts while a directory on that path is replaced: bubblewrap,
 * which, handed a descriptor, finds its object again by the path the
 * descriptor shows (and gives up when that leads elsewhere), or the
 * launcher's child as it enters its namespace.
 */
TEST_P(Isolated_root, a_source_whose_path_leads_elsewhere_once_opened_is_not_what_the_component_sees)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	std::vector<std::string> prefix;
	std::string why;
	if (!user_prefix(GetParam(), { OMBREL_RUN, look_around }, prefix, why))
		GTEST_SKIP() << why;
	if (access("/usr/bin/strace", X_OK) != 0)
		GTEST_SKIP() << "strace is not installed at /usr/bin/strace (Debian's package 'strace')";
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitized launcher's LeakSanitizer cannot run under the tracer that holds bubblewrap";
#endif
	bool const unprivileged = GetParam();

	struct { char const *call; long number; char const *comm; bool refused; } const cases[] = {
		{ "openat2", SYS_openat2, "bwrap",      false },
		{ "unshare", SYS_unshare, "ombrel-run", unprivileged },
	};
	for (auto const &c : cases) {
		Scratch_dir const scratch("isolated-root-swap");
		chmod(scratch.path.c_str(), 0755);
		std::string const parent = scratch.path + "/parent", source = parent + "/source";
		mkdir(parent.c_str(), 0755);
		mkdir(source.c_str(), 0755);
		std::ofstream(source + "/which") << "opened\n";
		std::string const config = scratch.write("config.xml", requests({ "read:/srv/which" }));
		std::string const out = scratch.path + "/out", err = scratch.path + "/err";
		std::string const mounts_before = read_file("/proc/self/mountinfo");

		pid_t const strace = fork();
		ASSERT_GE(strace, 0);
		if (strace == 0) {
			if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
				_exit(99);
			std::vector<std::string> args = { "strace", "-f", "-qq", "-o", "/dev/null", "-e",
			                                   std::string("trace=") + c.call, "-e",
			                                   std::string("inject=") + c.call + ":delay_enter=1000000:when=1" };
			args.insert(args.end(), prefix.begin(), prefix.end());
			args.insert(args.end(), { OMBREL_RUN, "--isolate", "--bind", source + ":/srv", "--config", config,
			                          look_around });
			std::vector<char *> argv;
			for (std::string &arg : args)
				argv.push_back(arg.data());
			argv.push_back(nullptr);
			execv("/usr/bin/strace", argv.data());
			_exit(98);
		}
		bool held = false;
		for (int i = 0; i < 2000 && !held; i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			held = held_in(strace, c.comm, c.number);
		}
		ASSERT_TRUE(held) << c.comm << " was not held in " << c.call;
		ASSERT_EQ(rename(parent.c_str(), (scratch.path + "/moved").c_str()), 0);
		mkdir(parent.c_str(), 0755);
		mkdir(source.c_str(), 0755);
		std::ofstream(source + "/which") << "put there later\n";
		EXPECT_EQ(read_file("/proc/self/mountinfo"), mounts_before) << "the host's mount table changed";

		int status = 0;
		ASSERT_EQ(waitpid(strace, &status, 0), strace);
		if (c.refused) {
			EXPECT_EQ(WEXITSTATUS(status), 125) << c.call << ": " << read_file(out);
			EXPECT_NE(read_file(err).find("is another file than the one opened: it was replaced meanwhile"),
			          std::string::npos) << c.call << ": " << read_file(err);
		}
		else {
			EXPECT_EQ(WEXITSTATUS(status), 0) << c.call << ": " << read_file(err);
			EXPECT_EQ(answers(read_file(out))["read:/srv/which"], "opened") << c.call;
		}
		EXPECT_EQ(read_file("/proc/self/mountinfo"), mounts_before) << "the host's mount table changed";
	}
}

INSTANTIATE_TEST_SUITE_P(Users, Isolated_root, testing::Bool(),
	[] (testing::TestParamInfo<bool> const &info) {
		return std::string(info.param ? "unprivileged" : "root");
	});


} // namespace
