/*
 * ombrel-run --isolate: the component sees only its binds, the shared
 * objects it starts with and the fixed entries, and is confined: no
 * capabilities, a PID namespace of its own, no host descriptor, and with
 * --no-network loopback only. The same requests without --isolate see the
 * host, which shows that the requests would find what they look for.
 */

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/isolation.h>
#include <support/process.h>
#include <support/readable_by_others.h>
#include <support/scratch_dir.h>
#include <support/sorted_entries.h>

#include <e2e/look_around.h>
#include <e2e/run_as.h>

namespace {

std::string first_line(std::string const &path)
{
	std::ifstream f(path);
	std::string line;
	std::getline(f, line);
	return line;
}

/* the sorted names in 'dir', separated by spaces */
std::string names(std::string const &dir)
{
	std::vector<std::string> all;
	if (!sorted_entries(dir, all))
		return "(cannot list)";
	std::string out;
	for (std::string const &n : all)
		out += (out.empty() ? "" : " ") + n;
	return out;
}

/* everything below 'dir', with sizes and change times, one entry a line */
std::string tree(std::string const &dir)
{
	std::string out;
	std::vector<std::string> all;
	if (!sorted_entries(dir, all))
		return out;
	for (std::string const &n : all) {
		std::string const path = dir + "/" + n;
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;
		out += path + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " "
		     + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
		if (S_ISDIR(st.st_mode))
			out += tree(path);
	}
	return out;
}

std::string home()
{
	char const *h = getenv("HOME");
	struct stat st;
	return h && h[0] == '/' && stat(h, &st) == 0 ? h : "/root";
}

/* how to start the launcher as root or as an unprivileged user; false and 'why' when it cannot */
bool launcher_prefix(bool unprivileged, std::vector<std::string> &prefix, std::string &why)
{
	return user_prefix(unprivileged, { OMBREL_RUN, look_around }, prefix, why);
}

class Isolate_view : public testing::TestWithParam<bool> { };

} // namespace


/*
 * The root under --isolate holds the fixed entries and the first
 * components of what --check lists, nothing else; /etc, the home and
 * /etc/hostname are not there. Without --isolate the same requests see
 * the host.
 */
TEST_P(Isolate_view, holds_only_the_documented_entries_and_without_it_the_host)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	std::vector<std::string> prefix;
	std::string why;
	if (!launcher_prefix(GetParam(), prefix, why))
		GTEST_SKIP() << why;

	Scratch_dir const scratch("isolate-view");
	chmod(scratch.path.c_str(), 0755);
	std::string const shown = scratch.write("shown", "shown to the component\n");
	chmod(shown.c_str(), 0644);
	std::vector<std::string> const binds = { "--ro-bind", shown + ":/srv/shown" };
	std::string const config = requests({ "read:/etc/hostname", "list:/", "list:" + home(),
	                                      "list:/dev", "list:/tmp", "read:/srv/shown" });

	/* what --check says the root holds, by its first path components */
	std::vector<std::string> check = prefix;
	check.insert(check.end(), { OMBREL_RUN, "--check", "--json", "--isolate" });
	check.insert(check.end(), binds.begin(), binds.end());
	check.insert(check.end(), { "--config", "-", look_around });
	Process_result const c = run_process(check, config);
	ASSERT_EQ(c.status, 0) << c.err;
	std::set<std::string> top, below_tmp;
	nlohmann::json const doc = nlohmann::json::parse(c.out);
	for (std::string const line : doc.at("isolated_view")) {
		ASSERT_EQ(line[0], '/') << line;
		std::string const path = line.substr(0, line.find(':'));
		if (path != "/")
			top.insert(path.substr(1, path.find('/', 1) - 1));
		/* a build tree below /tmp brings the shared objects' paths into the private /tmp */
		if (path.rfind("/tmp/", 0) == 0)
			below_tmp.insert(path.substr(5, path.find('/', 5) - 5));
	}
	for (char const *fixed : { "dev", "proc", "tmp", "srv" })
		EXPECT_TRUE(top.count(fixed)) << fixed << " is not in --check's view:\n" << c.out;
	std::string expected_root;
	for (std::string const &t : top)
		expected_root += (expected_root.empty() ? "" : " ") + t;

	std::vector<std::string> isolated = { "--isolate" };
	isolated.insert(isolated.end(), binds.begin(), binds.end());
	Process_result const in = launch(isolated, config, prefix);
	ASSERT_EQ(in.status, 0) << in.err;
	auto inside = answers(in.out);
	EXPECT_EQ(inside["read:/etc/hostname"], "ENOENT");
	EXPECT_EQ(inside["list:/"], expected_root);
	EXPECT_EQ(inside["list:" + home()], "ENOENT");
	EXPECT_EQ(inside["list:/dev"], "core fd full null ptmx pts random shm stderr stdin stdout tty urandom zero");
	std::string expected_tmp;
	for (std::string const &t : below_tmp)
		expected_tmp += (expected_tmp.empty() ? "" : " ") + t;
	EXPECT_EQ(inside["list:/tmp"], expected_tmp);
	EXPECT_EQ(inside["read:/srv/shown"], "shown to the component");

	Process_result const out = launch({}, config, prefix);
	ASSERT_EQ(out.status, 0) << out.err;
	auto host = answers(out.out);
	EXPECT_EQ(host["read:/etc/hostname"], first_line("/etc/hostname"));
	EXPECT_EQ(host["list:/"], names("/"));
	EXPECT_NE(host["list:/dev"], inside["list:/dev"]);
	EXPECT_EQ(host["read:/srv/shown"], "ENOENT");
	if (!GetParam()) {
		EXPECT_EQ(host["list:" + home()], names(home()));
	}
}

INSTANTIATE_TEST_SUITE_P(Isolate, Isolate_view, testing::Bool(),
	[] (testing::TestParamInfo<bool> const &info) {
		return std::string(info.param ? "unprivileged" : "root");
	});


/*
 * Run as root, the component keeps no capability, lives in a PID
 * namespace of its own and reaches nothing of the host: not through
 * /proc/PID/root, not outside its binds, not through a descriptor the
 * launcher was given; the log is the one descriptor it gets beyond 0-2.
 */
TEST(Isolate, as_root_the_component_is_confined_and_the_host_stays_as_it_was)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	if (geteuid() != 0)
		GTEST_SKIP() << "the confinement matters when the launcher runs as root";

	Scratch_dir const scratch("isolate-root");
	Scratch_dir const bind_dir("isolate-bound");
	std::string const bound = bind_dir.path;
	std::string const log = scratch.path + "/log";
	std::string const host_pid = std::to_string(getpid());
	std::string const planted_tmp = "/tmp/vireon-isolate-planted-" + host_pid;

	std::string own_ns(64, 0);
	own_ns.resize((size_t)std::max<ssize_t>(0, readlink("/proc/self/ns/pid", own_ns.data(), own_ns.size())));

	std::string const config = requests({
		"status:CapEff", "status:CapPrm", "status:CapBnd", "status:CapInh", "status:CapAmb", "status:NoNewPrivs",
		"link:/proc/self/ns/pid", "link:/proc/1/ns/pid", "list:/proc/" + host_pid,
		"write:/proc/" + host_pid + "/root" + scratch.path + "/planted",
		"write:/proc/1/root" + scratch.path + "/planted",
		"write:" + scratch.path + "/planted", "write:/planted", "write:/etc/planted",
		"write:" + planted_tmp, "write:/srv/bound/made", "fds" },
		/* a sub-node the builder logs about */
		"<env value=\"no key\"/>");

	/* a descriptor of the host's root that the launcher inherits */
	int const stray = open("/", O_PATH | O_DIRECTORY);
	ASSERT_GE(stray, 3);
	/* other programs change /tmp meanwhile: it is looked at for the planted name alone */
	std::string const before = names("/") + "\n" + tree(scratch.path);
	Process_result const r = launch({ "--isolate", "--log", log, "--bind", bound + ":/srv/bound" }, config);
	close(stray);
	ASSERT_EQ(r.status, 0) << r.err;

	auto a = answers(r.out);
	EXPECT_EQ(a["status:CapEff"], "0000000000000000");
	EXPECT_EQ(a["status:CapPrm"], "0000000000000000");
	EXPECT_EQ(a["status:CapBnd"], "0000000000000000");
	EXPECT_EQ(a["status:CapInh"], "0000000000000000");
	EXPECT_EQ(a["status:CapAmb"], "0000000000000000");
	EXPECT_EQ(a["status:NoNewPrivs"], "1");
	EXPECT_NE(a["link:/proc/self/ns/pid"], own_ns);
	EXPECT_EQ(a["link:/proc/1/ns/pid"], a["link:/proc/self/ns/pid"]);
	EXPECT_EQ(a["list:/proc/" + host_pid], "ENOENT");
	EXPECT_EQ(a["write:/proc/" + host_pid + "/root" + scratch.path + "/planted"], "ENOENT");
	EXPECT_EQ(a["write:/proc/1/root" + scratch.path + "/planted"], "ENOENT");
	EXPECT_EQ(a["write:" + scratch.path + "/planted"], "ENOENT");
	EXPECT_EQ(a["write:/planted"], "EROFS");
	EXPECT_EQ(a["write:/etc/planted"], "ENOENT");
	EXPECT_EQ(a["write:" + planted_tmp], "ok");  /* in the private /tmp */
	EXPECT_EQ(a["write:/srv/bound/made"], "ok");

	/* 0, 1, 2 and the log */
	std::string const fds = a["fds"];
	ASSERT_EQ(fds.substr(0, 6), "0 1 2 ") << fds;
	EXPECT_EQ(fds.find(' ', 6), std::string::npos) << fds;
	EXPECT_NE(first_line(log), "");

	/* the one change on the host is the bind's, where it was allowed */
	EXPECT_EQ(first_line(bound + "/made"), "planted");
	unlink(log.c_str());
	std::string const after = names("/") + "\n" + tree(scratch.path);
	EXPECT_EQ(before, after);
	struct stat st;
	EXPECT_NE(lstat(planted_tmp.c_str(), &st), 0);
}


/* --no-network: loopback alone, and a listener on the host's loopback is out of reach */
TEST(Isolate, without_network_only_loopback_and_no_host_listener)
{
	SKIP_UNLESS_ISOLATION_RUNS();

	int const listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(listener, 0);
	sockaddr_in a { };
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(a);
	ASSERT_EQ(bind(listener, (sockaddr *)&a, sizeof(a)), 0);
	ASSERT_EQ(listen(listener, 8), 0);
	ASSERT_EQ(getsockname(listener, (sockaddr *)&a, &len), 0);
	std::string const port = std::to_string(ntohs(a.sin_port));

	/* an abstract Unix socket of the host's network namespace, as an X server makes */
	std::string const abstract = "vireon-isolate-" + std::to_string(getpid());
	int const unix_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un u { };
	u.sun_family = AF_UNIX;
	memcpy(u.sun_path + 1, abstract.data(), abstract.size());
	ASSERT_EQ(bind(unix_listener, (sockaddr *)&u, (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + abstract.size())), 0);
	ASSERT_EQ(listen(unix_listener, 8), 0);
	std::string const config = requests({ "interfaces", "connect:" + port, "abstract:" + abstract });

	Process_result const off = launch({ "--isolate", "--no-network" }, config);
	ASSERT_EQ(off.status, 0) << off.err;
	EXPECT_EQ(answers(off.out)["interfaces"], "lo");
	EXPECT_EQ(answers(off.out)["connect:" + port], "ECONNREFUSED");
	EXPECT_EQ(answers(off.out)["abstract:" + abstract], "ECONNREFUSED");

	/* the listeners are there for a component that shares the host's network */
	Process_result const on = launch({ "--isolate" }, config);
	ASSERT_EQ(on.status, 0) << on.err;
	EXPECT_EQ(answers(on.out)["connect:" + port], "ok");
	EXPECT_EQ(answers(on.out)["abstract:" + abstract], "ok");
	EXPECT_NE(answers(on.out)["interfaces"], "lo");
	close(listener);
	close(unix_listener);
}


namespace {

struct Status_case
{
	std::string              text;
	std::vector<std::string> args;      /* "T/" is the scratch directory; COMPONENT the component */
	int                      status;
	std::string              message;   /* in standard error */
	std::vector<std::string> prefix { }; /* the launcher runs under this */
};

void PrintTo(Status_case const &c, std::ostream *os) { *os << c.text; }

std::string replaced(std::string s, std::string const &scratch)
{
	for (std::string const &from : { std::string("COMPONENT"), std::string("T/") }) {
		std::string const to = from == "T/" ? scratch + "/" : look_around;
		for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
			s.replace(at, from.size(), to);
	}
	return s;
}

std::vector<Status_case> const status_cases = {
	{ "bubblewrap missing", { "--isolate", REPORT_COMPONENT }, 125,
	  "ombrel-run: --isolate needs bubblewrap, and '/usr/bin/bwrap' is missing: No such file or "
	  "directory (install Debian's package 'bubblewrap')",
	  { "/usr/bin/bwrap", "--dev-bind", "/", "/", "--tmpfs", "/usr/bin", "--" } },
	{ "component missing", { "--isolate", "T/missing.lib.so" }, 127,
	  "ombrel-run: 'T/missing.lib.so': No such file or directory" },
	{ "component a directory", { "--isolate", "T/" }, 126, "is a directory, not a component" },
	{ "component without entry point", { "--isolate", NO_ENTRY_COMPONENT }, 126,
	  "has no entry point Libc::Component::construct(Libc::Env&)" },
	{ "component's own status", { "--isolate", "--config", "T/exit7.xml", REPORT_COMPONENT }, 7, "" },
	{ "destination under /proc", { "--isolate", "--bind", "T/src:/proc/x", REPORT_COMPONENT }, 125,
	  "ombrel-run: --bind destination '/proc/x' lies under /proc, where nothing can be bound" },
	{ "destination through a link of /dev", { "--isolate", "--bind", "T/src:/dev/fd/x", REPORT_COMPONENT },
	  125, "ombrel-run: --bind destination '/dev/fd/x': '/dev/fd' is a symbolic link in the isolated /dev" },
	{ "destination inside another bind", { "--isolate", "--bind", "T/:/srv", "--bind", "T/src:/srv/x",
	  REPORT_COMPONENT }, 125, "ombrel-run: --bind destination '/srv/x' lies inside the bind at '/srv'" },
	{ "destination given twice", { "--isolate", "--bind", "T/src:/srv/x", "--ro-bind", "T/src:/srv/x",
	  REPORT_COMPONENT }, 125, "ombrel-run: destination '/srv/x' given to two binds" },
	{ "destination below a shared object", { "--isolate", "--bind", "T/src:COMPONENT/x", "COMPONENT" },
	  125, "/x': 'COMPONENT' is not a directory (a shared object the component starts with is there)" },
	{ "source missing", { "--isolate", "--bind", "T/absent:/srv/x", REPORT_COMPONENT }, 125,
	  "ombrel-run: --bind source 'T/absent': No such file or directory" },
	{ "a root that cannot be made", { "--isolate", "--bind", "T/src:/dev/pts/x", REPORT_COMPONENT },
	  125, "ombrel-run: cannot make the isolated root: " },
	{ "--no-network alone", { "--no-network", REPORT_COMPONENT }, 125,
	  "ombrel-run: option '--no-network' needs '--isolate'" },
	{ "the inner part's option given by hand", { "--isolated-part", "1000", "-1", "-1", REPORT_COMPONENT },
	  125, "use --isolate" },
	/* a FIFO to say it started, and a configuration anyone with its descriptor could still change */
	{ "the inner part handed an unsealed configuration", { "--isolated-part", "3", "4", "-1", REPORT_COMPONENT },
	  125, "ombrel-run: the configuration handed on is not sealed against writing",
	  { "/bin/bash", "-c", "exec 3> >(cat > /dev/null) 4< T/exit7.xml; exec \"$0\" \"$@\"" } },
};

class Isolate_status : public testing::TestWithParam<Status_case> { };

} // namespace


TEST_P(Isolate_status, is_the_launchers_with_a_message)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Status_case const &c = GetParam();

	Scratch_dir const scratch("isolate-status");
	scratch.write("src", "source");
	scratch.write("exit7.xml", "<config><env key=\"EXIT_STATUS\" value=\"7\"/></config>");

	std::vector<std::string> args;
	for (std::string const &a : c.prefix)
		args.push_back(replaced(a, scratch.path));
	args.push_back(OMBREL_RUN);
	for (std::string const &a : c.args)
		args.push_back(replaced(a, scratch.path));
	Process_result const r = run_process(args);

	EXPECT_EQ(r.status, c.status) << r.err;
	EXPECT_NE(r.err.find(replaced(c.message, scratch.path)), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Isolate_status, testing::ValuesIn(status_cases));


/* --check --isolate lists the fixed entries and each bind, and starts nothing */
TEST(Isolate, check_shows_what_the_component_will_see)
{
	Scratch_dir const scratch("isolate-check");
	std::string const src = scratch.write("src", "source");
	std::string const config = scratch.write("config.xml", "<config/>");

	Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--config", config,
	                                       "--ro-bind", src + ":/srv/ro", "--bind", scratch.path + ":/srv/rw",
	                                       look_around });
	ASSERT_EQ(r.status, 0) << r.err;
	std::string const view = r.out.substr(r.out.find("what the component sees under --isolate:\n"));
	for (std::string const &line : std::vector<std::string> {
		"  /: an empty, read-only root holding only what follows\n",
		"  /dev: a minimal /dev: null, zero, full, random, urandom, tty\n",
		"  /proc: the processes of the component's own PID namespace; the kernel's settings in it "
		"(sys, sysrq-trigger and the like) read-only\n",
		"  /tmp: a private, empty tmpfs\n",
		"  " + look_around + ": read-only, a shared object the component starts with\n",
		"  /srv/ro: '" + src + "' of the host, read-only\n",
		"  /srv/rw: '" + scratch.path + "' of the host, writable\n" })
		EXPECT_NE(view.find(line), std::string::npos) << line << "in:\n" << view;

	/* without --isolate the report has no view */
	Process_result const plain = run_process({ OMBREL_RUN, "--check", "--json", "--config", config });
	EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("isolated_view"));
}


/* the configuration and the --env entries reach the isolated component as they reach any */
TEST(Isolate, the_component_receives_its_configuration_and_env_options)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	std::string const config = "<config><arg value=\"app\"/><env key=\"LANG\" value=\"C.UTF-8\"/></config>";
	for (bool isolated : { false, true }) {
		std::vector<std::string> args = { OMBREL_RUN, "--env", "ADDED=yes", "--config", "-", REPORT_COMPONENT };
		if (isolated)
			args.insert(args.begin() + 1, "--isolate");
		Process_result const r = run_process(args, config);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_NE(r.out.find("argv[0]=app\n"), std::string::npos) << r.out;
		EXPECT_NE(r.out.find("environ[0]=LANG=C.UTF-8\nenviron[1]=ADDED=yes\nenviron[2]=null\n"),
		          std::string::npos) << r.out;
	}
}


#ifdef HEAP_OVERFLOW_COMPONENT
/* a component built with AddressSanitizer gets its runtime first inside the root too */
TEST(Isolate, a_sanitizer_component_reports_its_fault_inside)
{
	SKIP_UNLESS_ISOLATION_RUNS();
	Process_result const r = run_process({ OMBREL_RUN, "--isolate", HEAP_OVERFLOW_COMPONENT });
	EXPECT_EQ(r.status, 1) << r.err;
	EXPECT_NE(r.err.find("ERROR: AddressSanitizer: heap-buffer-overflow"), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("does not come first"), std::string::npos) << r.err;
}
#endif
