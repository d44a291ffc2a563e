#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/binds/binder.h>
#include <ombrel-run/binds/failure.h>
#include <ombrel-run/binds/namespace_binds.h>
#include <ombrel-run/files/fd.h>

namespace {

	void write_file(char const *path, std::string const &content)
	{
		Fd const f(open(path, O_WRONLY | O_CLOEXEC));
		if (!f.valid() || write(f.get(), content.data(), content.size()) != (ssize_t)content.size())
			fail(std::string("cannot write ") + path);
	}


	/* the component needs none of the user namespace's capabilities */
	void drop_capabilities()
	{
		__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct   data[2] { };
		if (syscall(SYS_capset, &header, data) != 0)
			fail("cannot drop the capabilities of the namespace");
	}
}


void enter_private_mount_namespace(bool with_user_namespace)
{
	uid_t const uid = geteuid();
	gid_t const gid = getegid();

	if (!with_user_namespace) {
		if (unshare(CLONE_NEWNS) != 0)
			fail_with_hint("cannot create a mount namespace",
			               errno == EPERM ? " (the launcher lacks CAP_SYS_ADMIN, as in a container "
			                                "that does not grant it)" : "");
	} else {
		if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
			fail_with_hint("cannot create a user and mount namespace",
			               errno == EINVAL ? " (the process runs more than one thread: a static "
			                                 "constructor of the component or of a library it "
			                                 "needs started one)"
			             : errno == ENOSPC ? " (the system's limit on user namespaces, "
			                                 "/proc/sys/user/max_user_namespaces, is reached)"
			             : errno == EPERM  ? " (are unprivileged user namespaces allowed on this "
			                                 "system? none can be made in a chroot, nor in a user "
			                                 "namespace without a mapping for the user)"
			             : "");

		/* the component keeps its own user and group inside */
		write_file("/proc/self/setgroups", "deny");
		write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
		write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
	}

	/* nothing done in here may reach the host's mounts (the type, which the kernel
	 * ignores here, given all the same for memcheck, which checks it) */
	if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0)
		fail_with_hint("cannot make the mounts private",
		               errno == EINVAL ? " (the root directory is not a mount point, as in a "
		                                 "chroot: make the chroot's directory a mount point, "
		                                 "with 'mount --bind DIR DIR', before entering it)" : "");
}


bool enter_namespace_with_binds(std::vector<Bind> const &binds, std::string &error)
{
	if (binds.empty())
		return true;

	char cwd[PATH_MAX];
	if (!getcwd(cwd, sizeof(cwd)))
		strcpy(cwd, "/");

	bool const was_root = (geteuid() == 0);

	try {
		enter_private_mount_namespace(geteuid() != 0);

		/* each source opened once, before any mount can change what its path shows */
		std::vector<Fd> sources;
		for (Bind const &b : binds) {
			sources.emplace_back(open(b.src.c_str(), O_PATH | O_CLOEXEC));
			if (!sources.back().valid())
				fail("--bind source '" + b.src + "'");
		}

		Binder binder;
		/* each source closed once mounted, so that many binds fit the descriptor limit */
		for (size_t i = 0; i < binds.size(); i++) {
			binder.bind(binds[i], sources[i]);
			sources[i] = Fd();
		}
		binder.finish();

		/* the working directory, found again through the new mounts */
		if (chdir(cwd) != 0 && chdir("/") != 0)
			fail("cannot enter '/'");

		/* no set-user-ID program may gain rights inside the namespace */
		if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
			fail("cannot forbid new privileges");
		if (!was_root)
			drop_capabilities();
	}
	catch (Failure const &f) {
		error = f.message;
		return false;
	}
	return true;
}
