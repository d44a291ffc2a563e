/*
 * --bind as an attacker would try it: destinations through links, under
 * /proc, given twice or above an earlier one, at the name an old root once
 * had, relative sources, many binds, too few descriptors, huge directories,
 * writes through --ro-bind, and a race on a destination's path. Each case
 * runs as root and as an unprivileged user; the host's files, directories
 * and mounts must be the same afterwards.
 */

#include <algorithm>
#include <cstring>
#include <iostream>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/readable_by_others.h>
#include <e2e/bind_host.h>
#include <support/binds_here.h>

using namespace bind_host;

namespace {

/* a directory of 100,000 entries, made once for the whole run */
std::string big_path;

std::string const &big_directory()
{
	if (big_path.empty()) {
		char t[] = "/tmp/vireon-big-XXXXXX";
		big_path = mkdtemp(t);
		chmod(big_path.c_str(), 0755);
		for (int i = 0; i < 100000; i++)
			close(open((big_path + "/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
		write_file(big_path + "/marker", "marker");
	}
	return big_path;
}

class Big_directory_environment : public testing::Environment
{
	public:
		void TearDown() override
		{
			if (!big_path.empty())
				run_process({ "/bin/rm", "-rf", big_path });
		}
};

testing::Environment *const big_environment =
	testing::AddGlobalTestEnvironment(new Big_directory_environment);

/* "T/" made the scratch directory, "BIG/" the huge one, each where a path begins */
std::string replaced(std::string const &s, std::string const &scratch)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		bool const begins = i == 0 || s[i - 1] == ':' || s[i - 1] == ' ' || s[i - 1] == '\'';
		if (begins && s.compare(i, 2, "T/") == 0) {
			out += scratch;
			continue;
		}
		if (begins && s.compare(i, 4, "BIG/") == 0) {
			out += big_directory();
			i += 2;
			continue;
		}
		out += s[i];
	}
	return out;
}

struct Attack_case
{
	std::string              text;       /* name of the case */
	std::vector<std::string> args;       /* "T/" is the scratch directory, "BIG/" the huge one */
	std::string              read_files; /* for the report component; empty: no configuration */
	int                      status;
	std::string              expected;   /* in standard error when refused, else in standard output */
	bool                     in_scratch = false;  /* the launcher runs in the scratch directory */
	std::vector<std::string> command { };         /* run by run_command instead of report */
	std::string              command_error { };   /* in standard error of the command */
	std::string              nofile { };          /* the soft limit on open files, if one is set */
};

void PrintTo(Attack_case const &c, std::ostream *os) { *os << c.text; }

std::vector<std::string> many_binds(int count = 200)
{
	std::vector<std::string> args;
	for (int i = 0; i < count; i++)
		args.insert(args.end(), { "--bind", "T/src:/vireon-attack/many/f" + std::to_string(i) });
	return args;
}

std::vector<Attack_case> const attack_cases = {
	{ "dangling symlink as destination", { "--bind", "T/src:T/dangling" }, "", 125,
	  "ombrel-run: --bind destination 'T/dangling': 'T/dangling' is a symbolic link" },
	{ "symlinked ancestor", { "--bind", "T/src:T/link/new/file" }, "", 125,
	  "ombrel-run: --bind destination 'T/link/new/file': 'T/link' is a symbolic link" },
	{ "destination under /proc", { "--bind", "T/src:/proc/vireon-attack/x" }, "", 125,
	  "ombrel-run: --bind destination '/proc/vireon-attack/x' lies under /proc" },
	{ "existing destination under /proc", { "--bind", "T/src:/proc/self/status" }, "", 125,
	  "ombrel-run: --bind destination '/proc/self/status' lies under /proc" },
	{ "same destination twice", { "--bind", "T/src:/vireon-attack/x", "--bind", "T/dir:/vireon-attack//x/." },
	  "", 125, "ombrel-run: destination '/vireon-attack/x' given to two binds" },
	{ "a bind at the old root's name", { "--bind", "T/src:/vireon-attack/top", "--bind", "T/dir:/.old-root" },
	  "/.old-root/file:/.old-root/etc/hostname:/vireon-attack/top", 0,
	  "file /.old-root/file: in dir\nfile /.old-root/etc/hostname: (cannot read)\n"
	  "file /vireon-attack/top: payload\n" },
	{ "relative source after a bind at the top", { "--bind", "dir/file:/vireon-attack/a", "--bind", "src:/vireon-attack/b" },
	  "/vireon-attack/a:/vireon-attack/b", 0,
	  "file /vireon-attack/a: in dir\nfile /vireon-attack/b: payload\n", true },
	{ "200 binds", many_binds(), "/vireon-attack/many/f0:/vireon-attack/many/f199", 0,
	  "file /vireon-attack/many/f0: payload\nfile /vireon-attack/many/f199: payload\n" },
	{ "directory of 100,000 entries", { "--bind", "T/src:BIG/new/file" }, "BIG/new/file:BIG/marker:BIG/99999", 0,
	  "file BIG/new/file: payload\nfile BIG/marker: marker\nfile BIG/99999: (cannot read)\n" },
	{ "write through --ro-bind", { "--ro-bind", "T/ro:T/dir/file" }, "", 0,
	  "original", false, { "/bin/sh", "-c", "echo changed > T/dir/file; cat T/dir/file" },
	  "cannot create T/dir/file: Read-only file system" },
	{ "write beside --ro-bind", { "--ro-bind", "T/dir:/vireon-attack/ro" }, "", 0,
	  "in dir", false, { "/bin/sh", "-c", "touch /vireon-attack/ro/new; cat /vireon-attack/ro/file" },
	  "cannot touch '/vireon-attack/ro/new': Read-only file system" },
	{ "bind below --ro-bind", { "--ro-bind", "T/dir:/vireon-attack/ro", "--bind", "T/src:/vireon-attack/ro/new/file" },
	  "", 0, "payload", false, { "/bin/sh", "-c", "touch /vireon-attack/ro/x; cat /vireon-attack/ro/new/file" },
	  "cannot touch '/vireon-attack/ro/x': Read-only file system" },
	{ "read-only bind of a covered directory", { "--bind", "T/src:T/dir/new/file", "--ro-bind", "T/dir:/vireon-attack/ro" },
	  "", 0, "payloadin dir", false,
	  { "/bin/sh", "-c", "cat /vireon-attack/ro/new/file /vireon-attack/ro/file; touch /vireon-attack/ro/x; true" },
	  "cannot touch '/vireon-attack/ro/x': Read-only file system" },
	{ "destination above an earlier one", { "--bind", "T/src:/vireon-attack/d/f", "--bind", "T/dir:/vireon-attack/d" },
	  "", 125, "ombrel-run: destination '/vireon-attack/d' lies above the destination "
	  "'/vireon-attack/d/f' of an earlier bind: the second would hide the first" },
	{ "destination far above an earlier one", { "--bind", "T/src:T/dir/a/b/f", "--ro-bind", "T/dir:T/dir" },
	  "", 125, "ombrel-run: destination 'T/dir' lies above the destination 'T/dir/a/b/f' of an earlier bind" },

	/*
	 * The host alone decides a cover's kind: the launcher's own bind below
	 * leaves it an overlay, in which the write stays (for an unprivileged
	 * user it fails: the overlay cannot copy up a directory of an owner
	 * outside the user namespace)
	 */
	{ "a bind onto a file, then one that needs a cover", { "--bind", "T/src:T/dir/file", "--bind", "T/ro:T/dir/new/file" },
	  "", 0, "payloadoriginal", false,
	  { "/bin/sh", "-c", "echo changed > T/dir/sub/written; cat T/dir/file T/dir/new/file; true" } },
	{ "a bind that needs a cover, then one onto a file", { "--bind", "T/ro:T/dir/new/file", "--bind", "T/src:T/dir/file" },
	  "", 0, "payloadoriginal", false,
	  { "/bin/sh", "-c", "echo changed > T/dir/sub/written; cat T/dir/file T/dir/new/file; true" } },
	{ "a bind onto a file, a cover of '/', then a cover", { "--bind", "T/src:T/dir/file", "--bind", "T/src:/vireon-attack/top",
	                                                       "--bind", "T/ro:T/dir/new/file" },
	  "", 0, "payloadoriginal", false,
	  { "/bin/sh", "-c", "echo changed > T/dir/sub/written; cat T/dir/file T/dir/new/file; true" } },
	{ "a cover below, then one above", { "--bind", "T/src:T/dir/sub/new/file", "--bind", "T/ro:T/dir/new/file" },
	  "", 0, "payloadoriginal", false,
	  { "/bin/sh", "-c", "echo changed > T/dir/sub/written; cat T/dir/sub/new/file T/dir/new/file; true" } },

	/* running out of descriptors while a cover is made never starts the component */
	{ "a cover under 8 descriptors", { "--bind", "T/src:T/dir/new/file" }, "T/dir/new/file", 125,
	  "Too many open files (the limit on open files, 'ulimit -n', is too low", false, {}, "", "8:" },
	{ "a cover of '/' under 9 descriptors", { "--bind", "T/src:/vireon-attack/file" }, "/vireon-attack/file", 125,
	  "Too many open files (the limit on open files", false, {}, "", "9:" },
	{ "1,000 binds under 1,024 descriptors", many_binds(1000), "/vireon-attack/many/f0:/vireon-attack/many/f999", 0,
	  "file /vireon-attack/many/f0: payload\nfile /vireon-attack/many/f999: payload\n", false, {}, "", "1024:" },
	{ "1,015 binds under 1,024 descriptors", many_binds(1015), "/vireon-attack/many/f0", 125,
	  "Too many open files (the limit on open files", false, {}, "", "1024:" },
	{ "file onto directory", { "--bind", "T/src:T/dir" }, "", 125,
	  "ombrel-run: --bind 'T/src' and 'T/dir': one is a directory, the other is not" },
	{ "file as ancestor", { "--bind", "T/src:T/src/x" }, "", 125,
	  "ombrel-run: --bind destination 'T/src/x': 'T/src' is not a directory" },
};

std::string configuration(Attack_case const &c, std::string const &scratch)
{
	if (!c.command.empty()) {
		std::string text = "<config>";
		for (std::string const &a : c.command)
			text += "<arg value=\"" + replaced(a, scratch) + "\"/>";
		return text + "</config>";
	}
	if (c.read_files.empty())
		return "";
	return "<config><env key=\"READ_FILES\" value=\"" + replaced(c.read_files, scratch) + "\"/></config>";
}

class Attack : public testing::TestWithParam<std::tuple<Attack_case, bool>> { };

} // namespace

TEST_P(Attack, is_refused_or_harmless_and_the_host_stays_as_it_was)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	auto const &[c, unprivileged] = GetParam();

	std::vector<std::string> args;
	std::string why;
	if (!launcher_prefix(unprivileged, args, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	if (!c.nofile.empty())
		args.insert(args.end(), { "/usr/bin/prlimit", "--nofile=" + c.nofile });
	args.push_back(OMBREL_RUN);
	for (std::string const &a : c.args)
		args.push_back(replaced(a, scratch.path));
	std::string const config = configuration(c, scratch.path);
	if (!config.empty())
		args.insert(args.end(), { "--config", "-" });
	args.push_back(c.command.empty() ? REPORT_COMPONENT : RUN_COMMAND_COMPONENT);

	std::string const before = host_state(scratch.path);
	Process_result const r = run_process(args, config, {}, c.in_scratch ? scratch.path : "");
	std::string const after = host_state(scratch.path);

	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, c.status) << r.err;
	std::string const expected = replaced(c.expected, scratch.path);
	EXPECT_NE((c.status ? r.err : r.out).find(expected), std::string::npos)
		<< "expected: " << expected << "\nout: " << r.out << "\nerr: " << r.err;
	EXPECT_NE(r.err.find(replaced(c.command_error, scratch.path)), std::string::npos) << r.err;
	EXPECT_EQ(before, after);
	EXPECT_EQ(read_file(scratch.path + "/ro"), "original");
	EXPECT_EQ(read_file(scratch.path + "/dir/file"), "in dir");
	struct stat st;
	EXPECT_NE(lstat((scratch.path + "/target/PLANTED").c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Attack,
	testing::Combine(testing::ValuesIn(attack_cases), testing::Bool()),
	[] (testing::TestParamInfo<std::tuple<Attack_case, bool>> const &info) {
		std::string name = std::get<0>(info.param).text;
		for (char &ch : name)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return name + (std::get<1>(info.param) ? "_unprivileged" : "_root");
	});


/*
 * A child swaps a component of the destination between a directory and a
 * link to a scratch directory while the launcher runs again and again:
 * whatever it meets, nothing may appear in the scratch directory or in the
 * directory itself.
 */
TEST(Bind_race, a_swapped_component_never_leads_the_launcher_astray)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	if (geteuid() != 0)
		GTEST_SKIP() << "the race matters when the launcher runs as root";

	Scratch const scratch;
	std::string const aim  = scratch.path + "/target";
	std::string const race = scratch.path + "/race";
	mkdir(race.c_str(), 0777);
	mkdir((race + "/flip").c_str(), 0777);
	symlink(aim.c_str(), (race + "/other").c_str());

	pid_t const child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		int const dir = open(race.c_str(), O_PATH | O_DIRECTORY);
		for (;;)
			renameat2(dir, "flip", dir, "other", RENAME_EXCHANGE);
	}
	struct Swapper
	{
		pid_t pid;
		void stop() { if (pid > 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); pid = 0; } }
		~Swapper() { stop(); }
	} swapper { child };

	int started = 0, refused = 0;
	for (int i = 0; i < 300; i++) {
		Process_result const r = run_process({ OMBREL_RUN, "--bind", scratch.path + "/src:" + race
		                                       + "/flip/sub/file", REPORT_COMPONENT });
		if (r.status == 0)
			started++;
		else if (r.err.find("'" + race + "/flip' is a symbolic link") != std::string::npos)
			refused++;
		else
			ADD_FAILURE() << r.status << ": " << r.err;
	}
	swapper.stop();

	std::string made;
	list(aim, made, true);
	list(race, made, true);
	EXPECT_EQ(made.find("sub"), std::string::npos) << made;
	EXPECT_EQ(started + refused, 300);
	std::cout << "started " << started << ", refused " << refused << "\n";
}


/*
 * Every soft limit on open files from too few to enough: a cover is made
 * as the host's directory asks (here an overlay, in which the write below
 * stays in the namespace), or the launcher gives up with 125; it never
 * starts the component in a cover it could only partly make.
 */
class Descriptor_sweep : public testing::TestWithParam<bool> { };

TEST_P(Descriptor_sweep, never_starts_the_component_in_a_cover_made_otherwise)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::vector<std::string> prefix;
	std::string why;
	if (!launcher_prefix(GetParam(), prefix, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	mkdir((scratch.path + "/dir/sub").c_str(), 0777);
	std::string const config = "<config><arg value=\"/bin/sh\"/><arg value=\"-c\"/><arg value=\""
	                           "echo changed > " + scratch.path + "/dir/sub/written; cat " + scratch.path
	                           + "/dir/file " + scratch.path + "/dir/new/file\"/></config>";
	/* from the lowest limit under which the launcher starts the component without binds */
	auto const limited = [&] (int limit) {
		std::vector<std::string> args = prefix;
		args.insert(args.end(), { "/usr/bin/prlimit", "--nofile=" + std::to_string(limit) + ":", OMBREL_RUN });
		return args;
	};
	int lowest = 3;
	while (lowest < 64) {
		std::vector<std::string> args = limited(lowest);
		args.insert(args.end(), { "--config", "-", RUN_COMMAND_COMPONENT });
		if (run_process(args, "<config><arg value=\"/bin/true\"/></config>").status == 0)
			break;
		lowest++;
	}
	int started = 0;
	for (int limit = lowest; limit <= lowest + 12; limit++) {
		std::vector<std::string> args = limited(limit);
		args.insert(args.end(), { "--bind", scratch.path + "/src:" + scratch.path + "/dir/new/file",
		                          "--config", "-", RUN_COMMAND_COMPONENT });
		std::string const before = host_state(scratch.path);
		Process_result const r = run_process(args, config);
		std::string const after = host_state(scratch.path);
		if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
			GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

		if (r.status == 0) {
			started++;
			EXPECT_EQ(r.out, "in dirpayload") << "limit " << limit;
		} else {
			EXPECT_EQ(r.status, 125) << "limit " << limit << ": " << r.err;
			EXPECT_NE(r.err.find("Too many open files (the limit on open files, 'ulimit -n', is too low"),
			          std::string::npos) << "limit " << limit << ": " << r.err;
		}
		EXPECT_EQ(before, after) << "limit " << limit;
	}
	EXPECT_GT(started, 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, Descriptor_sweep, testing::Bool(),
	[] (testing::TestParamInfo<bool> const &info) { return info.param ? "unprivileged" : "root"; });


/*
 * Binds over the component, over a library it needs, or over the
 * directories that hold them: COMPONENT and every library that starting
 * it loads are the host's files, and the planted code never runs.
 */
struct Code_case
{
	std::string text;
	std::string dst;        /* the host path a bind covers */
	bool        directory;  /* a directory holding a planted copy at the same name */
};

void PrintTo(Code_case const &c, std::ostream *os) { *os << c.text; }

std::string directory_of(std::string const &path) { return path.substr(0, path.rfind('/')); }

std::vector<Code_case> const code_cases = {
	{ "the component", REPORT_COMPONENT, false },
	{ "the component's directory", REPORT_COMPONENT, true },
	{ "vireon.lib.so", VIREON_LIBRARY, false },
	{ "the directory of vireon.lib.so", VIREON_LIBRARY, true },
};

class Code_bind : public testing::TestWithParam<std::tuple<Code_case, bool>> { };

TEST_P(Code_bind, never_replaces_the_component_or_its_libraries)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	auto const &[c, unprivileged] = GetParam();

	std::vector<std::string> args;
	std::string why;
	if (!launcher_prefix(unprivileged, args, why))
		GTEST_SKIP() << why;
	if (unprivileged && !readable_by_others(PLANTED_CONSTRUCTOR))
		GTEST_SKIP() << closed_to_others_reason(PLANTED_CONSTRUCTOR);

	Scratch const scratch;
	std::string src = PLANTED_CONSTRUCTOR;
	if (c.directory) {
		/* the planted code at the covered file's name, beside copies of everything else */
		src = scratch.path + "/code";
		run_process({ "/bin/cp", "-a", directory_of(c.dst), src });
		run_process({ "/bin/cp", PLANTED_CONSTRUCTOR, src + c.dst.substr(c.dst.rfind('/')) });
		run_process({ "/bin/chmod", "-R", "a+rX", scratch.path });
	}
	args.insert(args.end(), { OMBREL_RUN, "--ro-bind", src + ":" + (c.directory ? directory_of(c.dst) : c.dst),
	                          REPORT_COMPONENT });

	std::string const before = host_state(scratch.path);
	Process_result const r = run_process(args);
	std::string const after = host_state(scratch.path);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err.find("planted constructor ran"), std::string::npos) << r.err;
	EXPECT_NE(r.out.find("argv[0]=vireon\n"), std::string::npos) << r.out;
	EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Table, Code_bind,
	testing::Combine(testing::ValuesIn(code_cases), testing::Bool()),
	[] (testing::TestParamInfo<std::tuple<Code_case, bool>> const &info) {
		std::string name = std::get<0>(info.param).text;
		for (char &ch : name)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return name + (std::get<1>(info.param) ? "_unprivileged" : "_root");
	});
