/*
 * The trust rule for configuration files: a configuration is as powerful
 * as the environment of whoever runs the launcher, so a privileged
 * launcher (effective user root, or any effective capability) takes one
 * only from a file that nobody but root and the real user can change: its
 * owner is one of them, its group and others cannot write it, and its
 * directory is theirs and, when others can write it, sticky. Standard
 * input is the caller's own choice. Unprivileged, any readable file goes.
 */

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>

#include <e2e/run_as.h>
#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

enum class Owner { ROOT, REAL_USER, OTHER };

uid_t const other_user = 12345;

struct Dir_kind { char const *name; mode_t mode; };
Dir_kind const dir_kinds[] = {
	{ "dir_0755", 0755 },
	{ "dir_0777", 0777 },     /* others may replace the file */
	{ "dir_1777", 01777 },    /* ... but the sticky bit keeps them from it */
};

uid_t uid_of(Owner o, Run_as r)
{
	return o == Owner::ROOT ? 0 : o == Owner::REAL_USER ? real_user(r) : other_user;
}

char const *owner_name(Owner o)
{
	return o == Owner::ROOT ? "root" : o == Owner::REAL_USER ? "real_user" : "other_user";
}

/* a scratch directory nobody can reach, holding 'd/config.xml' */
struct Trust_fixture
{
	Scratch_dir scratch { "trust" };
	std::string dir, config;

	Trust_fixture(mode_t dir_mode, uid_t dir_owner, uid_t owner, mode_t mode, std::string const &text = "<config/>")
	: dir(scratch.path + "/d"), config(dir + "/config.xml")
	{
		chmod(scratch.path.c_str(), 0755);
		mkdir(dir.c_str(), 0700);
		std::ofstream(config) << text;
		if (chown(config.c_str(), owner, owner) != 0 || chmod(config.c_str(), mode) != 0
		 || chown(dir.c_str(), dir_owner, dir_owner) != 0 || chmod(dir.c_str(), dir_mode) != 0)
			ADD_FAILURE() << "cannot set up " << config << ": " << strerror(errno);
	}
};

Process_result check_as(Run_as r, std::vector<std::string> const &args, std::string const &input = "")
{
	std::vector<std::string> argv;
	std::string why;
	if (!run_as_prefix(r, { OMBREL_RUN }, argv, why))
		return { -2, "", why };
	argv.push_back(OMBREL_RUN);
	argv.insert(argv.end(), args.begin(), args.end());
	return run_process(argv, input);
}

class Trust : public testing::TestWithParam<std::tuple<Owner, mode_t, Dir_kind, Run_as>> { };

} // namespace


TEST_P(Trust, a_privileged_launcher_takes_a_configuration_only_root_and_the_real_user_can_change)
{
	auto const &[owner, mode, dir, run_as] = GetParam();
	Trust_fixture const f(dir.mode, 0, uid_of(owner, run_as), mode);

	Process_result const r = check_as(run_as, { "--check", "--config", f.config });
	if (r.status == -2)
		GTEST_SKIP() << r.err;

	bool const owner_ok = owner != Owner::OTHER || uid_of(owner, run_as) == real_user(run_as);
	bool const mode_ok  = (mode & 022) == 0;
	bool const dir_ok   = (dir.mode & 022) == 0 || (dir.mode & 01000);

	if (!privileged(run_as) || (owner_ok && mode_ok && dir_ok)) {
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_NE(r.out.find("no warnings"), std::string::npos) << r.out;
		EXPECT_EQ(r.err, "");
		return;
	}

	/* the first reason, with how to mend it */
	std::string const why = !owner_ok ? "the file belongs to user " + std::to_string(other_user)
	                                    + ", neither root nor the user who started ombrel-run ("
	                                    + std::to_string(real_user(run_as)) + "); make it root's (chown root FILE)"
	                      : !mode_ok  ? std::string("its group or others can write it; make it writable by "
	                                    "its owner alone (chmod go-w FILE)")
	                      : "its directory '" + f.dir + "' can be written by its group or others and has "
	                        "no sticky bit, so they can replace the file";
	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err.rfind("ombrel-run: cannot read configuration '" + f.config + "': refused while "
	                      "ombrel-run runs privileged, since a configuration chooses what runs with its "
	                      "rights: " + why, 0), 0u) << r.err;
	EXPECT_NE(r.err.find("or pass it on standard input (--config - < FILE)\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Trust,
	testing::Combine(testing::Values(Owner::ROOT, Owner::REAL_USER, Owner::OTHER),
	                 testing::Values(mode_t(0644), mode_t(0664), mode_t(0666)),
	                 testing::ValuesIn(dir_kinds),
	                 testing::Values(Run_as::ROOT, Run_as::SET_UID_ROOT, Run_as::NOBODY_WITH_A_CAPABILITY,
	                                 Run_as::NOBODY_WITH_A_HIGH_CAPABILITY, Run_as::NOBODY)),
	[] (auto const &info) {
		char m[8];
		snprintf(m, sizeof(m), "%04o", (unsigned)std::get<1>(info.param));
		return std::string(owner_name(std::get<0>(info.param))) + "_" + m + "_"
		     + std::get<2>(info.param).name + "_" + run_as_name(std::get<3>(info.param));
	});


TEST(Trust_rule, a_directory_of_another_user_is_refused_when_privileged)
{
	Trust_fixture const f(0755, other_user, 0, 0644);
	for (Run_as r : { Run_as::ROOT, Run_as::SET_UID_ROOT, Run_as::NOBODY }) {
		Process_result const p = check_as(r, { "--check", "--config", f.config });
		if (p.status == -2)
			GTEST_SKIP() << p.err;
		SCOPED_TRACE(run_as_name(r));
		if (privileged(r)) {
			EXPECT_EQ(p.status, 125);
			EXPECT_NE(p.err.find("its directory '" + f.dir + "' belongs to user 12345, neither root nor "
			                     "the user who started ombrel-run"), std::string::npos) << p.err;
		} else
			EXPECT_EQ(p.status, 0) << p.err;
	}
}

TEST(Trust_rule, standard_input_is_the_callers_own_choice)
{
	Trust_fixture const f(0777, other_user, other_user, 0666);
	std::ifstream in(f.config);
	std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	for (Run_as r : { Run_as::ROOT, Run_as::SET_UID_ROOT }) {
		Process_result const p = check_as(r, { "--check", "--config", "-" }, text);
		if (p.status == -2)
			GTEST_SKIP() << p.err;
		EXPECT_EQ(p.status, 0) << run_as_name(r) << ": " << p.err;
	}
}

/* the directory checked must be the one that holds the file: a link is not followed */
TEST(Trust_rule, a_privileged_launcher_follows_no_link_to_the_file)
{
	Trust_fixture const f(0755, 0, 0, 0644);
	std::string const link = f.dir + "/link.xml";
	ASSERT_EQ(symlink(f.config.c_str(), link.c_str()), 0);
	for (Run_as r : { Run_as::ROOT, Run_as::NOBODY }) {
		Process_result const p = check_as(r, { "--check", "--config", link });
		if (p.status == -2)
			GTEST_SKIP() << p.err;
		SCOPED_TRACE(run_as_name(r));
		if (privileged(r)) {
			EXPECT_EQ(p.status, 125);
			EXPECT_EQ(p.err, "ombrel-run: cannot read configuration '" + link + "': is a symbolic link, "
			                 "which a privileged ombrel-run does not follow; give the path it points to\n");
		} else
			EXPECT_EQ(p.status, 0) << p.err;
	}
	/* links above the file are resolved once, when its directory is opened */
	std::string const dir_link = f.scratch.path + "/dir-link";
	ASSERT_EQ(symlink(f.dir.c_str(), dir_link.c_str()), 0);
	EXPECT_EQ(check_as(Run_as::ROOT, { "--check", "--config", dir_link + "/config.xml" }).status, 0);
}

/* a run, not only the check: nothing is loaded */
TEST(Trust_rule, a_refused_configuration_starts_nothing)
{
	Trust_fixture const f(0755, 0, 0, 0666, "<config><arg value=\"x\"/></config>");
	Process_result const p = check_as(Run_as::ROOT, { "--config", f.config, REPORT_COMPONENT });
	if (p.status == -2)
		GTEST_SKIP() << p.err;
	EXPECT_EQ(p.status, 125);
	EXPECT_EQ(p.out, "");
	EXPECT_NE(p.err.find("its group or others can write it"), std::string::npos) << p.err;
}


#ifdef NEEDS_ASAN_RUNTIME_COMPONENT
namespace {

/*
 * The sanitizer runtime a component needs, found by its RUNPATH in a
 * directory next to it: 'd/component.lib.so' and 'd/runtime/libasan.so.8'
 */
struct Runtime_case
{
	char const *name;
	uid_t       runtime_owner;
	mode_t      runtime_mode;
	uid_t       dir_owner;       /* of 'runtime' */
	mode_t      dir_mode;
	uid_t       top_owner;       /* of 'd', a directory above */
	char const *refusal;         /* what a privileged launcher says, or null: it preloads the runtime */
};

void PrintTo(Runtime_case const &c, std::ostream *os) { *os << c.name; }

Runtime_case const runtime_cases[] = {
	{ "roots",                     0, 0644, 0, 0755, 0, nullptr },
	{ "in_a_sticky_directory",     0, 0644, 0, 01777, 0, nullptr },
	{ "of_another_user",           other_user, 0644, 0, 0755, 0, "libasan.so.8' belongs to user 12345" },
	{ "writable_by_others",        0, 0646, 0, 0755, 0, "libasan.so.8' can be written by its group or others" },
	{ "writable_by_its_group",     0, 0664, 0, 0755, 0, "libasan.so.8' can be written by its group or others" },
	{ "in_another_users_directory", 0, 0644, other_user, 0755, 0, "runtime' belongs to user 12345" },
	{ "in_a_directory_others_write", 0, 0644, 0, 0777, 0, "runtime' can be changed by its group or others" },
	{ "below_another_users_directory", 0, 0644, 0, 0755, other_user, "/d' belongs to user 12345" },
};

class Sanitizer_runtime : public testing::TestWithParam<Runtime_case> { };

struct Runtime_fixture
{
	Scratch_dir scratch { "runtime-trust" };
	std::string dir, component, runtime_dir;

	explicit Runtime_fixture(Runtime_case const &c, std::string const &name = "d")
	: dir(scratch.path + "/" + name), component(dir + "/component.lib.so"), runtime_dir(dir + "/runtime")
	{
		chmod(scratch.path.c_str(), 0755);
		std::string const runtime = runtime_dir + "/libasan.so.8";
		mkdir(dir.c_str(), 0755);
		mkdir(runtime_dir.c_str(), 0755);
		std::filesystem::copy_file(NEEDS_ASAN_RUNTIME_COMPONENT, component);
		std::filesystem::copy_file(FAKE_ASAN_RUNTIME, runtime);
		if (chmod(component.c_str(), 0755) != 0
		 || chown(runtime.c_str(), c.runtime_owner, c.runtime_owner) != 0 || chmod(runtime.c_str(), c.runtime_mode) != 0
		 || chown(runtime_dir.c_str(), c.dir_owner, c.dir_owner) != 0 || chmod(runtime_dir.c_str(), c.dir_mode) != 0
		 || chown(dir.c_str(), c.top_owner, c.top_owner) != 0)
			ADD_FAILURE() << "cannot set up " << runtime << ": " << strerror(errno);
	}
};

} // namespace


/* privileged, the runtime is preloaded only where nobody but root and the real user can change it */
TEST_P(Sanitizer_runtime, is_preloaded_only_when_trusted_in_a_privileged_run)
{
	Runtime_case const &c = GetParam();
	Runtime_fixture const f(c);
	for (Run_as r : { Run_as::ROOT, Run_as::NOBODY }) {
		SCOPED_TRACE(run_as_name(r));
		Process_result const p = check_as(r, { f.component });
		if (p.status == -2)
			GTEST_SKIP() << p.err;
		if (privileged(r) && c.refusal) {
			EXPECT_EQ(p.status, 125) << p.err;
			EXPECT_EQ(p.err.find("fake sanitizer runtime loaded"), std::string::npos) << p.err;
			EXPECT_NE(p.err.find("ombrel-run: not preloading the sanitizer runtime " + f.runtime_dir
			                     + "/libasan.so.8 that '" + f.component + "' needs, in a privileged run: '"),
			          std::string::npos) << p.err;
			EXPECT_NE(p.err.find(c.refusal), std::string::npos) << p.err;
		} else {
			EXPECT_EQ(p.status, 0) << p.err;
			EXPECT_EQ(p.err.rfind("fake sanitizer runtime loaded\n", 0), 0u) << p.err;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Table, Sanitizer_runtime, testing::ValuesIn(runtime_cases),
	[] (auto const &info) { return std::string(info.param.name); });


/* the loader splits LD_PRELOAD at spaces and colons: a path holding one is never preloaded */
TEST(Sanitizer_runtime_path, with_a_space_or_a_colon_is_refused)
{
	for (char const *name : { "tool chain", "tool:chain" }) {
		Runtime_fixture const f(runtime_cases[0], name);
		for (Run_as r : { Run_as::ROOT, Run_as::NOBODY }) {
			SCOPED_TRACE(std::string(name) + " " + run_as_name(r));
			Process_result const p = check_as(r, { f.component });
			if (p.status == -2)
				GTEST_SKIP() << p.err;
			EXPECT_EQ(p.status, 125) << p.err;
			EXPECT_NE(p.err.find("needs: its path holds a space, a colon or a control byte, where the "
			                     "loader's LD_PRELOAD would split it"), std::string::npos) << p.err;
		}
	}
}
#endif
