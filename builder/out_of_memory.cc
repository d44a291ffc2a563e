/*
 * Writes a fixed message to stderr, then exits with status 1.
 */
#include <cstdio>
#include <cstdlib>

#include <builder/out_of_memory.h>

void out_of_memory()
{
	static char const message[] =
		"vireon: out of memory while building the arguments and environment "
		"of the component\n";
	// 'sizeof' counts the terminating NUL, which is not written.
	fwrite(message, 1, sizeof(message) - 1, stderr);
	exit(1);
}
