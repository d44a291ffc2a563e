/*
 * End to end: where the system's log goes (--log FILE, --log -), and
 * that it holds nothing but the log.
 */

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

TEST(Launcher, log_file_receives_the_messages)
{
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	Temp_file const log("stale content that must go\n", "log.txt");

	/* the warning, which the system's log does not hold, goes to standard error */
	Process_result const r = run({ "--config", config.path, "--log", log.path, report });
	EXPECT_EQ(r.err, with_path(warn + "1:9: warning: <env> has no 'key' and no 'value' attribute "
	                           "and takes no environ slot; write <env key=\"...\" value=\"...\"/> [-Wmissing-attribute]\n",
	                           config.path));
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(log.path),
	          "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n");
}

TEST(Launcher, log_dash_is_standard_error)
{
	char dir[] = "/tmp/vireon-e2e-XXXXXX";
	std::string const cwd = mkdtemp(dir);
	Temp_file const config("<config><arg value=\"x\"/><env key=\"A\"/></config>");

	std::vector<std::string> const args = { "/usr/bin/env", "-C", cwd, launcher,
	                                        "--config", config.path, "--log", "-", report };
	Process_result const r = run_process(args);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("\n<env> node lacks 'value' attribute\n"), std::string::npos) << r.err;

	struct stat st;
	EXPECT_NE(stat((cwd + "/-").c_str(), &st), 0) << "a file named '-' was made";
	rmdir(cwd.c_str());
}

/* a closed descriptor would be the first free one, which the log file or
 * the configuration would take */
TEST(Launcher, a_closed_standard_descriptor_is_not_taken_by_the_log)
{
	struct Closed { int fd; std::string out; /* of the component */ };
	Closed const cases[] = {
		{ 0, "standard input is a character device\nwritten to descriptor 1\n" },  /* /dev/null */
		{ 1, "" },
		{ 2, "standard input is a pipe\nwritten to descriptor 1\n" },
	};
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	for (Closed const &c : cases) {
		Temp_file const log("", "log.txt");
		Process_result const r = run_process({ "/bin/sh", "-c", "exec " + launcher + " --config " + config.path
			+ " --log " + log.path + " " + WRITE_STANDARD_DESCRIPTORS_COMPONENT + " " + std::to_string(c.fd) + ">&-" });
		EXPECT_EQ(r.status, 0) << "descriptor " << c.fd << " closed: " << r.err;
		EXPECT_EQ(read_file(log.path), "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n")
			<< "descriptor " << c.fd << " closed";
		EXPECT_EQ(r.out, c.out) << "descriptor " << c.fd << " closed";
	}
}
