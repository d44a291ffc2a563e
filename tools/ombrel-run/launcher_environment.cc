#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <ombrel-run/launcher_environment.h>

namespace {

	char *block_start = nullptr, *block_end = nullptr;

	/*
	 * The block as the kernel reports it (env_start and env_end, fields 50
	 * and 51 of /proc/self/stat): the strings the loader took out of
	 * 'envp' of a privileged program lie in it too
	 */
	bool block_from_proc(char *&start, char *&end)
	{
		int const fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return false;
		char text[2048];
		ssize_t const n = read(fd, text, sizeof(text) - 1);
		close(fd);
		if (n <= 0)
			return false;
		text[n] = 0;

		/* the fields after the command's name, which may hold anything, in parentheses */
		char const *p = strrchr(text, ')');
		if (!p)
			return false;
		unsigned long field[52] { };
		unsigned count = 2;  /* the pid and the name */
		for (p++; *p && count < 52; count++) {
			while (*p == ' ') p++;
			if (*p == 0 || *p == '\n') break;
			/* the state field is a letter, the rest are numbers */
			field[count] = strtoul(p, (char **)&p, 10);
			while (*p && *p != ' ') p++;
		}
		if (count < 51)
			return false;  /* a kernel before 3.5 */
		start = (char *)field[49];  /* env_start, field 50 counted from 1 */
		end   = (char *)field[50];
		return start && end > start;
	}


	/* a block that holds every string of 'envp', and lies above it on the stack */
	bool plausible(char **envp, char const *start, char const *end)
	{
		unsigned long const most = 64ul << 20;
		if (start < (char const *)envp || (unsigned long)(end - start) > most)
			return false;
		for (char **e = envp; *e; e++)
			if (*e < start || *e + strlen(*e) + 1 > end)
				return false;
		return true;
	}
}


void note_launcher_environment(char **envp)
{
	char *start = nullptr, *end = nullptr;
	if (envp && block_from_proc(start, end) && plausible(envp, start, end)) {
		block_start = start;
		block_end   = end;
		return;
	}
	/* without /proc: from the first string to the end of the last */
	for (char **e = envp; e && *e; e++) {
		char *const s_end = *e + strlen(*e) + 1;
		if (!block_start || *e < block_start) block_start = *e;
		if (s_end > block_end)                block_end   = s_end;
	}
}


void wipe_launcher_environment()
{
	clearenv();
	if (block_start)
		memset(block_start, 0, (size_t)(block_end - block_start));
}
