/*
 * The part of the launcher that runs inside bubblewrap: it holds nothing
 * of the host but its standard descriptors, the log and the configuration
 * it was handed, and starts the component as the launcher does.
 */

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <platform/host.h>

#include <ombrel-run/files/failure.h>
#include <ombrel-run/start/component.h>
#include <ombrel-run/start/config_file.h>
#include <ombrel-run/isolate/isolate.h>
#include <ombrel-run/isolate/isolated_proc.h>
#include <ombrel-run/report/asked_variables.h>
#include <ombrel-run/report/missing_report.h>
#include <ombrel-run/start/launcher_environment.h>
#include <ombrel-run/start/privilege.h>
#include <ombrel-run/start/sanitizer_runtime.h>

namespace {

	char const part_option[] = "--isolated-part";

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

	/*
	 * No capability left, the bounding set emptied while CAP_SETPCAP, the
	 * one capability bubblewrap is asked to leave, allows it
	 */
	bool drop_capabilities()
	{
		__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct   data[2] { };
		if (syscall(SYS_capget, &header, data) != 0)
			return false;
		if (data[0].effective & (1U << CAP_SETPCAP))
			for (int cap = 0; prctl(PR_CAPBSET_READ, cap) >= 0; cap++)
				if (prctl(PR_CAPBSET_DROP, cap) != 0)
					return false;
		__user_cap_data_struct const none[2] { };
		return syscall(SYS_capset, &header, none) == 0;
	}

	/* the configuration handed on as 'fd', closed then; false and 'error' when it cannot be read */
	bool read_handed_config(int fd, std::vector<char> &config, std::string &error)
	{
		/* what was checked on the host is what is read here: no writer can change it meanwhile */
		int const seals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;
		int const held = fcntl(fd, F_GET_SEALS);
		if (held < 0 || (held & seals) != seals) {
			error = "the configuration handed on is not sealed against writing; "
			        "only the launcher itself hands it on, with --isolate";
			return false;
		}
		bool const read = read_config("/proc/self/fd/" + std::to_string(fd), config, error);
		close(fd);
		if (!read)
			error = "cannot read the configuration handed on: " + error;
		return read;
	}

	/* every descriptor from 3 on closed, but 'keep' and 'keep_too' (-1: none) */
	void close_all_but(int keep, int keep_too)
	{
		unsigned from = 3;
		for (int fd : { std::min(keep, keep_too), std::max(keep, keep_too) })
			if (fd >= (int)from) {
				if ((unsigned)fd > from)
					syscall(SYS_close_range, from, (unsigned)fd - 1, 0U);
				from = (unsigned)fd + 1;
			}
		syscall(SYS_close_range, from, ~0U, 0U);
	}
}


bool is_isolated_part(int argc, char **argv)
{
	return argc > 1 && !strcmp(argv[1], part_option);
}


int run_isolated_part(int argc, char **argv)
{
	int started = -1, config_fd = -1, log_fd = -1;
	/* a component built with AddressSanitizer: this part starts again with
	 * the runtime preloaded, before it takes anything it was handed */
	std::string error;
	/* where the launcher made the root itself, /proc is this part's to mount, in the PID
	 * namespace it shows, before anything needs it (the restart below takes /proc/self/exe) */
	if (proc_left_to_mount() && !mount_isolated_proc(error))
		return failure(error);
	if (argc == 6 && !preload_sanitizer_runtime(argv[5], argv, running_privileged(), error))
		return failure(error);

	/* from here on the launcher, not bubblewrap, answers for the start */
	struct stat st;
	if (argc != 6 || !descriptor(argv[2], started) || !descriptor(argv[3], config_fd)
	 || !descriptor(argv[4], log_fd) || started < 3 || fstat(started, &st) != 0
	 || !S_ISFIFO(st.st_mode) || write(started, "", 1) != 1)
		return failure(std::string(part_option) + " is given by the launcher itself, to the part "
		               "that runs inside bubblewrap; use --isolate");
	close(started);

	/* the bounding set too, which bubblewrap leaves to a root it starts */
	if (!drop_capabilities())
		return failure(std::string("cannot drop every capability: ") + strerror(errno));

	std::vector<char> config;
	if (config_fd >= 0 && !read_handed_config(config_fd, config, error))
		return failure(error);

	/* nothing that bubblewrap or the launcher held reaches the component, but the log */
	close_all_but(log_fd, take_missing_report());
	if (log_fd >= 0) {
		fcntl(log_fd, F_SETFD, FD_CLOEXEC);
		Ombrel::Host::log_to(log_fd);
	}

	/* the loader has read the LD_LIBRARY_PATH it was given; nothing else is there */
	wipe_launcher_environment();

	Libc::Env env = config_fd >= 0 ? Libc::Env(config.data(), config.size()) : Libc::Env();
	start_missing_report();
	Component_entry entry = nullptr;
	if (int const status = load_component(argv[5], entry, error))
		return failure(error, status);
	note_environment_in_place();
	int const status = run_component(entry, env, error);
	if (!error.empty())
		return failure(error, status);
	return status;
}
