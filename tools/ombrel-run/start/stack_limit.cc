/*
 * Compares the soft stack limit with the stack already taken above main's frame plus a fixed
 * reserve. The top is derived from the file name's address in the auxiliary vector.
 */
#include <cstring>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ombrel-run/start/stack_limit.h>

namespace {

	/* the top of the stack: the kernel puts the program's file name there,
	 * above the arguments and the environment */
	unsigned long stack_top()
	{
		char const *execfn = (char const *)getauxval(AT_EXECFN);
		if (!execfn)
			return 0;
		unsigned long const page = (unsigned long)sysconf(_SC_PAGESIZE);
		unsigned long const end  = (unsigned long)execfn + strlen(execfn) + 1 + sizeof(void *);
		// Rounds up to a page: with 4096-byte pages 0x7001 becomes 0x8000, while 0x7000 stays.
		return (end + page - 1) & ~(page - 1);
	}
}


bool stack_suffices(void const *main_frame, std::string &error)
{
	rlimit limit;
	if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
		return true;

	unsigned long const top  = stack_top();
	unsigned long const here = (unsigned long)main_frame;
	// An unknown top is 0 and counts as nothing used; the plain unsigned difference would wrap.
	unsigned long const used = top > here ? top - here : 0;
	unsigned long const need = used + launcher_stack_need_kib * 1024;
	if (limit.rlim_cur >= need)
		return true;

	// Rounded up so that the advised limit suffices: 70000 bytes give 69 KiB.
	unsigned long const need_kib = (need + 1023) / 1024;
	error = "the stack limit (ulimit -s) of " + std::to_string(limit.rlim_cur / 1024) + " KiB is "
	        "too small: the launcher and the builder need " + std::to_string(need_kib) + " KiB "
	        "with these arguments and this environment; raise it with 'ulimit -s "
	        + std::to_string(need_kib) + "' or more";
	return false;
}
