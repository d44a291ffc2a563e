/*
 * Test library whose code, once any of it runs, leaves the file
 * "code-ran" in the working directory: its constructor does, and so does
 * the resolver of its indirect function, which the loader calls when it
 * binds a call to it
 */

#include <fcntl.h>
#include <unistd.h>

static void leave_mark(void)
{
	int const fd = open("code-ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
	if (fd >= 0)
		close(fd);
}

__attribute__((constructor)) static void constructed(void) { leave_mark(); }

static int plain(void) { return 0; }

static int (*resolve_planted(void))(void)
{
	leave_mark();
	return plain;
}

int planted(void) __attribute__((ifunc("resolve_planted")));
