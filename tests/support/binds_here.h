#pragma once

/*
 * Whether the launcher's binds can be made here. They need a mount
 * namespace whose mounts can be made private, which the kernel refuses
 * where the root directory is no mount point, as in a plain chroot: the
 * tests that bind then skip, all with the one reason below.
 */

#include <cerrno>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

inline char const root_not_a_mount_point[] =
	"the root directory is not a mount point (a chroot), so no bind can be made: "
	"enter the chroot with its directory made a mount point ('mount --bind DIR DIR')";

inline bool binds_possible(std::string &why)
{
	static int const status = [] {
		pid_t const pid = fork();
		if (pid == 0) {
			int const flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
			if (unshare(flags) != 0)
				_exit(0);  /* no namespace at all: the tests say so themselves */
			bool const refused = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
			                  && errno == EINVAL;
			_exit(refused ? 1 : 0);
		}
		int s = 0;
		return pid > 0 && waitpid(pid, &s, 0) == pid && WIFEXITED(s) ? WEXITSTATUS(s) : 0;
	}();
	if (status == 1)
		why = root_not_a_mount_point;
	return status != 1;
}

/* in a test's body: skip it where no bind can be made */
#define SKIP_UNLESS_BINDS_POSSIBLE() \
	do { std::string why_binds; if (!binds_possible(why_binds)) GTEST_SKIP() << why_binds; } while (0)
