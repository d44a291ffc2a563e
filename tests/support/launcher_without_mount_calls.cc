/*
 * The launcher OMBREL_RUN_PATH, run with the arguments given, where the
 * mount calls that work on descriptors (open_tree, move_mount, fsopen,
 * fsconfig, fsmount, fspick, openat2, mount_setattr) answer ENOSYS, as
 * on a kernel before 5.12 or under valgrind 3.19: a seccomp filter that
 * the launcher inherits and cannot lift. The tests of binds run it in
 * the launcher's place.
 */

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#define ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define ARCH AUDIT_ARCH_AARCH64
#else
#error "the architecture's audit number is missing here"
#endif

int main(int, char **argv)
{
	unsigned const calls[] = { SYS_open_tree, SYS_move_mount, SYS_fsopen, SYS_fsconfig, SYS_fsmount,
	                           SYS_fspick, SYS_openat2, SYS_mount_setattr };
	unsigned char const count = sizeof(calls) / sizeof(calls[0]);

	/* another architecture's calls are killed; each of 'calls' jumps to the ENOSYS at the end */
	std::vector<sock_filter> program = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	};
	for (unsigned char i = 0; i < count; i++)
		program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], (unsigned char)(count - i), 0));
	program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
	program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
	sock_fprog const filter { (unsigned short)program.size(), program.data() };

	/* without CAP_SYS_ADMIN a filter needs no_new_privs first */
	if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0
	 && (errno != EACCES || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
	     || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)) {
		fprintf(stderr, "without_mount_calls: cannot install the filter: %s\n", strerror(errno));
		return 2;
	}
	argv[0] = (char *)OMBREL_RUN_PATH;
	execv(argv[0], argv);
	fprintf(stderr, "without_mount_calls: cannot run %s: %s\n", argv[0], strerror(errno));
	return 127;
}
