/*
 * A component started as a program (./viewer.lib.so) says how to start
 * it, as libc.so.6 prints its version, instead of running into a start
 * with no framework around it. vireon_add_component makes
 * vireon_run_directly the component's entry point. The component has no
 * program interpreter (that is what tells a program from a component),
 * so the kernel jumps here with nothing relocated and no C library set
 * up: this code reaches only itself, its constants and system calls.
 */

#if defined(__x86_64__)

namespace {

	long system_call(long number, long a, long b, long c)
	{
		long result;
		asm volatile ("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c)
		              : "rcx", "r11", "memory");
		return result;
	}

	void say(char const *text)
	{
		long length = 0;
		while (text[length])
			length++;
		system_call(1 /* write */, 2, (long)text, length);
	}
}

/* 'stack' is the process's initial stack: argc, then argv */
extern "C" [[noreturn, gnu::visibility("hidden"), gnu::used]]
void vireon_say_how_to_start(long const *stack)
{
	char const *self = stack[0] > 0 ? (char const *)stack[1] : "COMPONENT";
	say(self);
	say(": a component is started by a launcher, not run as a program:\n"
	    "  ombrel-run --config CONFIG.xml ");
	say(self);
	say("\n(ombrel-run --help says more)\n");
	for (;;)
		system_call(231 /* exit_group */, 126, 0, 0);
}

/* entered with no return address: the initial stack goes to the function above, aligned */
extern "C" [[gnu::naked, gnu::visibility("hidden")]] void vireon_run_directly()
{
	asm ("mov %rsp, %rdi\n\t"
	     "and $-16, %rsp\n\t"
	     "call vireon_say_how_to_start");
}

#endif
