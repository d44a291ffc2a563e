/*
 * The part of the launcher that runs inside bubblewrap: it holds nothing
 * of the host but its standard descriptors, the log and the configuration
 * it was handed, and starts the component as the launcher does.
 */

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/component.h>
#include <ombrel-run/config_file.h>
#include <ombrel-run/host_platform.h>
#include <ombrel-run/isolate/isolate.h>

namespace {

	char const part_option[] = "--isolated-part";

	int failure(std::string const &message, int status = EXIT_LAUNCHER_FAILED)
	{
		fprintf(stderr, "ombrel-run: %s\n", message.c_str());
		return status;
	}

	/* a descriptor number as the launcher wrote it, -1 for none; false when it is none of these */
	bool descriptor(char const *text, int &fd)
	{
		char *end = nullptr;
		errno = 0;
		long const n = strtol(text, &end, 10);
		if (errno || end == text || *end || n < -1 || n > INT_MAX)
			return false;
		fd = (int)n;
		return true;
	}

	/* every descriptor from 3 on closed, but 'keep' (-1: none) */
	void close_all_but(int keep)
	{
		if (keep > 3)
			syscall(SYS_close_range, 3U, (unsigned)keep - 1, 0U);
		syscall(SYS_close_range, keep >= 3 ? (unsigned)keep + 1 : 3U, ~0U, 0U);
	}
}


bool is_isolated_part(int argc, char **argv)
{
	return argc > 1 && !strcmp(argv[1], part_option);
}


int run_isolated_part(int argc, char **argv)
{
	int started = -1, config_fd = -1, log_fd = -1;
	if (argc != 6 || !descriptor(argv[2], started) || !descriptor(argv[3], config_fd)
	 || !descriptor(argv[4], log_fd) || started < 3)
		return failure(std::string(part_option) + " is given by the launcher itself, to the part "
		               "that runs inside bubblewrap; use --isolate");

	/* from here on the launcher, not bubblewrap, answers for the start */
	if (write(started, "", 1) != 1)
		return failure("the launcher outside is gone");
	close(started);

	std::vector<char> config;
	std::string error;
	if (config_fd >= 0) {
		std::string const path = "/proc/self/fd/" + std::to_string(config_fd);
		bool const read = read_config(path, config, error);
		close(config_fd);
		if (!read)
			return failure("cannot read the configuration handed on: " + error);
	}

	/* nothing that bubblewrap or the launcher held reaches the component, but the log */
	close_all_but(log_fd);
	if (log_fd >= 0)
		fcntl(log_fd, F_SETFD, FD_CLOEXEC);

	if (!load_host_platform(error))
		return failure(error);
	if (log_fd >= 0)
		host_platform_log_to(log_fd);

	Libc::Env env = config_fd >= 0 ? Libc::Env(config.data(), config.size()) : Libc::Env();
	int const status = run_component(argv[5], env, error);
	if (!error.empty())
		return failure(error, status);
	return status;
}
