/*
 * What --config meets that is not a regular file: a FIFO without a writer
 * ends at once as an empty configuration (opened without blocking), one
 * with a writer is read as a pipe; a directory, a socket and devices that
 * are no terminal are refused at once, in runs and in --check.
 */

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

struct Kind_case
{
	char const *name;
	char const *path;      /* in the scratch directory, or absolute */
	char const *message;   /* after "cannot read configuration 'PATH': " */
};

Kind_case const kind_cases[] = {
	{ "fifo_without_writer", "fifo",      nullptr },
	{ "directory",           "dir",       "is a directory, not a file" },
	{ "socket",              "socket",    "No such device or address" },
	{ "character_device",    "/dev/null", "is a character device, not a file, a pipe or a terminal" },
	{ "block_device",        "/dev/loop0", "is a block device, not a file, a pipe or a terminal" },
};

struct Kinds : Scratch_dir
{
	int socket_fd = -1;

	Kinds() : Scratch_dir("kinds")
	{
		mkfifo((path + "/fifo").c_str(), 0600);
		mkdir((path + "/dir").c_str(), 0700);
		sockaddr_un a { };
		a.sun_family = AF_UNIX;
		snprintf(a.sun_path, sizeof(a.sun_path), "%s/socket", path.c_str());
		socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
		if (bind(socket_fd, (sockaddr *)&a, sizeof(a)) != 0)
			ADD_FAILURE() << "cannot bind " << a.sun_path;
	}

	~Kinds() { close(socket_fd); }
};

class Config_kind : public testing::TestWithParam<std::tuple<Kind_case, bool>> { };

} // namespace


TEST_P(Config_kind, ends_at_once_with_a_message)
{
	auto const &[c, check] = GetParam();
	Kinds const kinds;
	std::string const path = c.path[0] == '/' ? c.path : kinds.path + "/" + c.path;
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		GTEST_SKIP() << path << " is not here";

	/* a launcher blocked in open(2) is ended by timeout(1) with status 124 */
	std::vector<std::string> args { "/usr/bin/timeout", "10", OMBREL_RUN };
	if (check)
		args.push_back("--check");
	args.insert(args.end(), { "--config", path });
	if (!check)
		args.push_back(REPORT_COMPONENT);
	Process_result const r = run_process(args);

	EXPECT_EQ(r.status, 125) << r.err;
	if (c.message) {
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "ombrel-run: cannot read configuration '" + path + "': " + c.message + "\n");
	} else {
		/* read, and empty: --check tells it as its report */
		std::string const empty = "ombrel-run: " + path + ": error: the text is empty\n";
		EXPECT_EQ(check ? r.out : r.err, empty);
		EXPECT_EQ(check ? r.err : r.out, "");
	}
}

INSTANTIATE_TEST_SUITE_P(Table, Config_kind,
	testing::Combine(testing::ValuesIn(kind_cases), testing::Bool()),
	[] (auto const &info) {
		return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_check" : "_run");
	});


/* a FIFO is still a pipe: a writer that is there is waited for */
TEST(Config_kind, a_fifo_with_a_writer_is_read_to_its_end)
{
	Kinds const kinds;
	std::string const fifo = kinds.path + "/fifo";
	/* the writer is there before the launcher opens the FIFO: one that
	 * came later could not be told from none */
	int const fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(fd, 0) << strerror(errno);
	std::thread writer([fd] {
		usleep(100 * 1000);  /* the launcher must wait, not take the pause for the end */
		std::string const text = "<config><arg value=\"from-fifo\"/></config>";
		if (write(fd, text.data(), text.size()) < 0) { }
		/* the end comes once the launcher has taken the text */
		for (int i = 0, unread = 1; i < 1000 && unread > 0; i++) {
			if (ioctl(fd, FIONREAD, &unread) != 0) break;
			if (unread > 0) usleep(10 * 1000);
		}
		close(fd);
	});
	Process_result const r = run_process({ "/usr/bin/timeout", "10", OMBREL_RUN, "--config", fifo, REPORT_COMPONENT });
	writer.join();
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out.rfind("argc=1\nargv[0]=from-fifo\n", 0), 0u) << r.out;
}
