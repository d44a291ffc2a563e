/*
 * What the namespace promises, seen from inside the component: no new
 * privileges, read-only all the way down a --ro-bind, no bind or cover
 * reaching a mount namespace whose mounts are shared, a destination that
 * cannot be looked at refused rather than covered, and a root that is no
 * mount point (a chroot) named as the cause. Each case leaves the host as
 * it was.
 */

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <support/process.h>
#include <e2e/bind_host.h>
#include <support/binds_here.h>

using namespace bind_host;

namespace {

/* a configuration that makes run_command run 'command' */
std::string command_config(std::vector<std::string> const &command)
{
	std::string text = "<config>";
	for (std::string const &a : command)
		text += "<arg value=\"" + a + "\"/>";
	return text + "</config>";
}

/* 'text' with every "PREFIX" replaced by the words of 'prefix' */
std::string with_prefix(std::string text, std::vector<std::string> const &prefix)
{
	std::string words;
	for (std::string const &w : prefix)
		words += w + " ";
	for (size_t at; (at = text.find("PREFIX ")) != std::string::npos; )
		text.replace(at, 7, words);
	return text;
}

bool have(char const *program) { return access(program, X_OK) == 0; }

class Promise : public testing::TestWithParam<bool> { };

std::string user_name(testing::TestParamInfo<bool> const &info)
{
	return info.param ? "unprivileged" : "root";
}

} // namespace


TEST_P(Promise, a_component_with_binds_gains_no_privileges)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::vector<std::string> args;
	std::string why;
	if (!launcher_prefix(GetParam(), args, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	args.insert(args.end(), { OMBREL_RUN, "--bind", scratch.path + "/src:" + scratch.path + "/dir/new/file",
	                          "--config", "-", RUN_COMMAND_COMPONENT });
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process(args, command_config({ "/bin/grep", "NoNewPrivs", "/proc/self/status" }));
	std::string const after = host_state(scratch.path);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "NoNewPrivs:\t1\n");
	EXPECT_EQ(before, after);
}

namespace {

/* how to start the launcher for a test that mounts in a namespace of its own first */
bool mounting_prefix(bool unprivileged, std::vector<std::string> &prefix, std::string &why)
{
	if (!launcher_prefix(unprivileged, prefix, why))
		return false;
	if (geteuid() != 0 || !have("/usr/bin/unshare")) {
		why = "root and unshare are needed to mount in the test's own namespace";
		return false;
	}
	return true;
}

} // namespace

/* a mount below the source of a --ro-bind is read-only in the namespace too */
TEST_P(Promise, a_mount_below_a_read_only_bind_is_read_only)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::vector<std::string> prefix;
	std::string why;
	if (!mounting_prefix(GetParam(), prefix, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	mkdir((scratch.path + "/dir/sub").c_str(), 0755);

	/* the tmpfs below the source exists in a mount namespace of the test's own; what it
	 * forbids is locked for an unprivileged user and must stay so */
	std::string const script = with_prefix(
		"mount -t tmpfs -o mode=1777,nosuid,nodev,noexec none " + scratch.path + "/dir/sub || exit 99\n"
		"exec PREFIX " OMBREL_RUN " --ro-bind " + scratch.path + ":/vireon-ro --config - " RUN_COMMAND_COMPONENT,
		prefix);
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process({ "/usr/bin/unshare", "--mount", "--propagation", "private",
	                                       "/bin/sh", "-c", script },
	                                     command_config({ "/bin/sh", "-c", "touch /vireon-ro/dir/sub/x; "
	                                                      "ls /vireon-ro/dir/sub; echo listed" }));
	std::string const after = host_state(scratch.path);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("cannot touch '/vireon-ro/dir/sub/x': Read-only file system"), std::string::npos) << r.err;
	EXPECT_EQ(r.out, "listed\n");
	EXPECT_EQ(before, after);
}

/*
 * A cover laid over a directory of a nosuid, nodev, noexec mount keeps
 * what the mount forbids: a program there does not run, a device there
 * does not open, through the cover as without it
 */
TEST_P(Promise, a_cover_keeps_what_the_mount_below_forbids)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::vector<std::string> prefix;
	std::string why;
	if (!mounting_prefix(GetParam(), prefix, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	std::string const sub = scratch.path + "/dir/sub";
	/* a mount of the test's own namespace, holding a program and a device; the
	 * bind's DST below it does not exist, so the launcher covers 'sub' */
	std::string const script = with_prefix(
		"mount -t tmpfs -o mode=755,nosuid,nodev,noexec none " + sub + " || exit 99\n"
		"cp /bin/true " + sub + "/prog && mknod -m 666 " + sub + "/null c 1 3 || exit 98\n"
		"exec PREFIX " OMBREL_RUN " --bind " + scratch.path + "/src:" + sub + "/new/file --config - "
		RUN_COMMAND_COMPONENT, prefix);
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process({ "/usr/bin/unshare", "--mount", "--propagation", "private",
	                                       "/bin/sh", "-c", script },
	                                     command_config({ "/bin/sh", "-c", sub + "/prog; echo ran=$?; "
	                                                      "cat " + sub + "/null && echo opened; cat "
	                                                      + sub + "/new/file; echo" }));
	std::string const after = host_state(scratch.path);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "ran=126\npayload\n") << r.err;
	EXPECT_NE(r.err.find(sub + "/null: Permission denied"), std::string::npos) << r.err;
	EXPECT_EQ(before, after);
}

/* a component of DST that cannot be looked at is an error, not a path to make */
TEST_P(Promise, a_destination_through_a_directory_not_searchable_is_refused)
{
	if (!GetParam())
		GTEST_SKIP() << "root may search every directory";
	std::vector<std::string> args;
	std::string why;
	if (!launcher_prefix(true, args, why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	std::string const closed = scratch.path + "/closed";
	mkdir(closed.c_str(), 0);
	args.insert(args.end(), { OMBREL_RUN, "--bind", scratch.path + "/src:" + closed + "/new/file", REPORT_COMPONENT });
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process(args);
	std::string const after = host_state(scratch.path);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;

	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: --bind destination '" + closed + "/new/file': cannot open '" + closed
	                 + "/new': Permission denied\n");
	EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Users, Promise, testing::Bool(), user_name);


/*
 * In a mount namespace of the test's own whose mounts are all shared,
 * the launcher's binds and covers appear in that namespace's mount table
 * neither while the component runs nor afterwards.
 */
TEST(Namespace_promise, no_bind_reaches_a_namespace_whose_mounts_are_shared)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	if (geteuid() != 0 || !have("/usr/bin/unshare"))
		GTEST_SKIP() << "root and unshare are needed to make mounts shared";

	Scratch const scratch;
	std::string const mnt = scratch.path + "/mnt";
	mkdir(mnt.c_str(), 0755);

	/* the table before, the component's view of it from inside, and after */
	std::string const script =
		"mount -t tmpfs none " + mnt + " || exit 99\n"
		"mount --make-rshared / || exit 99\n"
		"cat /proc/self/mountinfo; echo =====\n"
		"printf '<config><arg value=\"/bin/cat\"/><arg value=\"/proc/%s/mountinfo\"/></config>' $$ | "
		OMBREL_RUN " --bind " + scratch.path + "/src:" + mnt + "/new/file --bind " + scratch.path
		+ "/src:/vireon-shared/file --config - " RUN_COMMAND_COMPONENT " || exit 98\n"
		"echo =====; cat /proc/self/mountinfo\n";
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process({ "/usr/bin/unshare", "--mount", "--propagation", "private",
	                                       "/bin/sh", "-c", script });
	std::string const after = host_state(scratch.path);

	ASSERT_EQ(r.status, 0) << r.err;
	size_t const first  = r.out.find("=====\n");
	size_t const second = r.out.find("=====\n", first + 1);
	ASSERT_NE(second, std::string::npos) << r.out;
	std::string const outside = r.out.substr(0, first);
	std::string const during  = r.out.substr(first + 6, second - first - 6);
	std::string const later   = r.out.substr(second + 6);
	EXPECT_NE(outside.find(mnt), std::string::npos) << outside;
	EXPECT_EQ(during, outside);
	EXPECT_EQ(later, outside);
	EXPECT_EQ(before, after);
}

/* a root that is no mount point, as in a chroot, is named as the cause */
namespace {

/* a script that fills 'root' with the host's programs and libraries and
 * the build tree (/proc apart), to be run in a mount namespace of its own */
std::string chroot_of_the_host(std::string const &root)
{
	std::string const launcher = OMBREL_RUN;
	std::string const top = launcher.substr(0, launcher.find('/', 1));
	std::string script;
	for (std::string const &dir : { std::string("/usr"), std::string("/lib"), std::string("/lib64"),
	                                std::string("/bin"), std::string("/etc"), top }) {
		script += "if [ -L " + dir + " ]; then ln -s \"$(readlink " + dir + ")\" " + root + dir + "; "
		          "elif [ -d " + dir + " ]; then mkdir -p " + root + dir + " && mount --rbind " + dir
		          + " " + root + dir + " || exit 99; fi\n";
	}
	return script + "mkdir -p " + root + "/proc " + root + "/tmp\n";
}

bool chroot_tools(std::string &why)
{
	why = "root, unshare and chroot are needed";
	return geteuid() == 0 && have("/usr/bin/unshare") && have("/usr/sbin/chroot");
}

} // namespace

TEST(Namespace_promise, a_chroot_whose_root_is_no_mount_point_is_named)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::string why;
	if (!chroot_tools(why))
		GTEST_SKIP() << why;

	Scratch const scratch;
	std::string const root = scratch.path + "/root";
	mkdir(root.c_str(), 0755);
	std::string const script = chroot_of_the_host(root) + "mount --rbind /proc " + root + "/proc || exit 99\n"
		"exec /usr/sbin/chroot " + root + " " OMBREL_RUN " --bind /etc/hostname:/vireon-chroot/f "
		REPORT_COMPONENT "\n";

	Process_result const r = run_process({ "/usr/bin/unshare", "--mount", "--propagation", "private",
	                                       "/bin/sh", "-c", script });
	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: cannot make the mounts private: Invalid argument (the root directory "
	                 "is not a mount point, as in a chroot: make the chroot's directory a mount point, "
	                 "with 'mount --bind DIR DIR', before entering it)\n");
}

/*
 * In a chroot, even one whose root is a mount point, bubblewrap cannot
 * find the descriptors --isolate hands it: the launcher says so, told by
 * init's root directory, seen in a PID namespace whose init stays outside
 * the chroot as a machine's does, or, where init cannot be seen, by the
 * chroot's root mount, a bind of a directory. Where the launcher makes
 * the root itself (as root, with the mount calls on descriptors), it
 * hands bubblewrap none, and the component starts.
 */
TEST(Namespace_promise, isolate_in_a_chroot_starts_or_says_it_cannot_work_there)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	std::string why;
	if (!chroot_tools(why))
		GTEST_SKIP() << why;
	if (!have("/usr/bin/bwrap"))
		GTEST_SKIP() << "bubblewrap is not installed at /usr/bin/bwrap (Debian's package 'bubblewrap')";
	/* a sanitized launcher leaves bubblewrap its /proc, and hands it the host's entries to cover it */
#if defined(WITHOUT_MOUNT_CALLS) || defined(VIREON_SANITIZE)
	bool const launcher_makes_the_root = false;
#else
	bool const launcher_makes_the_root = true;
#endif

	struct Way { char const *name; std::vector<std::string> unshare; char const *proc; };
	for (Way const &way : { Way { "init outside", { "--pid", "--fork" }, "mount -t proc proc " },
	                        Way { "the host's /proc", { }, "mount --rbind /proc " } }) {
		Scratch const scratch;
		std::string const root = scratch.path + "/root";
		mkdir(root.c_str(), 0755);
		std::string const script = "mount --bind " + root + " " + root + " || exit 99\n"
			+ chroot_of_the_host(root) + way.proc + root + "/proc || exit 99\n"
			"mkdir -p " + root + "/dev && mount --rbind /dev " + root + "/dev || exit 99\n"
			"/usr/sbin/chroot " + root + " " OMBREL_RUN " --isolate " REPORT_COMPONENT "\n";

		std::vector<std::string> args { "/usr/bin/unshare", "--mount" };
		args.insert(args.end(), way.unshare.begin(), way.unshare.end());
		args.insert(args.end(), { "--propagation", "private", "/bin/sh", "-c", script });
		Process_result const r = run_process(args);
		if (launcher_makes_the_root) {
			EXPECT_EQ(r.status, 0) << way.name << ": " << r.err;
			EXPECT_NE(r.out, "") << way.name;
			continue;
		}
		EXPECT_EQ(r.status, 125) << way.name << ": " << r.err;
		EXPECT_EQ(r.out, "") << way.name;
		EXPECT_NE(r.err.find("bubblewrap failed (see its message above); this looks like a chroot, where "
		                     "bubblewrap cannot find the descriptors the launcher hands it (\"Can't find "
		                     "source path /proc/self/fd/N\"): run --isolate outside the chroot\n"),
		          std::string::npos) << way.name << ": " << r.err;
	}
}

/*
 * Under valgrind, which knows none of the mount calls on descriptors
 * (3.19), binds are made with mount(2) alone and keep their promises:
 * the bind shows, a read-only one refuses writes, the host stays as it
 * was, and memcheck finds nothing
 */
TEST(Namespace_promise, binds_are_made_under_valgrind)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "valgrind does not run sanitized programs";
#endif
	if (geteuid() != 0 || !have("/usr/bin/valgrind"))
		GTEST_SKIP() << "root and valgrind are needed";

	Scratch const scratch;
	std::string const before = host_state(scratch.path);
	Process_result const r = run_process({ "/usr/bin/valgrind", "-q", "--error-exitcode=99", OMBREL_RUN,
	                                       "--bind", scratch.path + "/src:" + scratch.path + "/dir/new/file",
	                                       "--ro-bind", scratch.path + "/dir:/vireon-valgrind/ro",
	                                       "--config", "-", RUN_COMMAND_COMPONENT },
	                                     command_config({ "/bin/sh", "-c", "cat " + scratch.path + "/dir/new/file "
	                                                      "/vireon-valgrind/ro/file; touch /vireon-valgrind/ro/x; true" }));
	std::string const after = host_state(scratch.path);

	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "payloadin dir");
	EXPECT_NE(r.err.find("cannot touch '/vireon-valgrind/ro/x': Read-only file system"), std::string::npos) << r.err;
	EXPECT_EQ(before, after);
}
