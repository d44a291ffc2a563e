#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <ombrel-run/isolate/system_call_filter.h>

namespace {

	/*
	 * Refused with EPERM, each for the host object it would reach:
	 * the kernel keyrings are one per user of the whole machine, so uid 0
	 * inside reads and fills root's; perf events and BPF programs watch
	 * the whole kernel; userfaultfd holds the kernel still at a fault, the
	 * lever of many a kernel exploit
	 */
	char const *const refused[] = { "add_key", "keyctl", "request_key", "perf_event_open", "bpf",
	                                "userfaultfd" };

	struct Rules
	{
		scmp_filter_ctx ctx;
		~Rules() { seccomp_release(ctx); }
	};

	/* a user namespace of its own gives a process every capability again,
	 * over the kernel's code for mounts, networks and more; clone3 hides
	 * its flags from a filter: ENOSYS makes the C library fall back to
	 * clone, whose flags are seen */
	bool refuse_user_namespaces(scmp_filter_ctx ctx)
	{
		scmp_datum_t const user = CLONE_NEWUSER;
		return seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 1,
		                        SCMP_A0(SCMP_CMP_MASKED_EQ, user, user)) == 0
		    && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
		                        SCMP_A0(SCMP_CMP_MASKED_EQ, user, user)) == 0
		    && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
	}

	/* input pushed into a terminal the component's output reaches would be
	 * read as its caller's; the request is compared in 32 bits, as the
	 * kernel takes it */
	bool refuse_terminal_input(scmp_filter_ctx ctx)
	{
		for (scmp_datum_t const request : { TIOCSTI, TIOCLINUX })
			if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
			                     SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffu, request)) != 0)
				return false;
		return true;
	}

	bool add_rules(scmp_filter_ctx ctx)
	{
		for (char const *name : refused) {
			int const nr = seccomp_syscall_resolve_name(name);
			if (nr != __NR_SCMP_ERROR && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), nr, 0) != 0)
				return false;
		}
		return refuse_user_namespaces(ctx) && refuse_terminal_input(ctx);
	}
}


int system_call_filter(std::string &error)
{
	Rules const rules { seccomp_init(SCMP_ACT_ALLOW) };
	int fd = -1;
	/* the 32-bit calls of this machine are filtered alike; a call of any
	 * other ABI ends the process */
#if defined(__x86_64__)
	int const added = seccomp_arch_add(rules.ctx, SCMP_ARCH_X86);
#else
	int const added = 0;
#endif
	if (!rules.ctx || (added != 0 && added != -EEXIST) || !add_rules(rules.ctx)
	 || (fd = memfd_create("ombrel-run system call filter", MFD_CLOEXEC | MFD_ALLOW_SEALING)) < 0
	 || seccomp_export_bpf(rules.ctx, fd) != 0 || lseek(fd, 0, SEEK_SET) != 0
	 || fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
		error = std::string("cannot make the system call filter: ")
		      + (errno ? strerror(errno) : "libseccomp refused a rule");
		if (fd >= 0)
			close(fd);
		return -1;
	}
	return fd;
}
