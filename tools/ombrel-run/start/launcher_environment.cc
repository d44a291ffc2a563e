#include <cstdlib>
#include <cstring>
#include <sys/auxv.h>

#include <ombrel-run/start/launcher_environment.h>

namespace {

	char *block_start = nullptr, *block_end = nullptr;

	std::string &library_path()
	{
		static std::string path;
		return path;
	}

	/* as the loader reads it: the last entry counts, and none in a secure start */
	void note_library_path(char **envp)
	{
		if (getauxval(AT_SECURE))
			return;
		for (char **e = envp; *e; e++)
			if (!strncmp(*e, "LD_LIBRARY_PATH=", 16))
				library_path() = *e + 16;
	}

	/* a block that holds every string of 'envp', and lies above it on the stack */
	bool plausible(char **envp, char const *start, char const *end)
	{
		unsigned long const most = 64ul << 20;
		if (!start || end < start || start < (char const *)envp || (unsigned long)(end - start) > most)
			return false;
		for (char **e = envp; *e; e++)
			if (*e < start || *e + strlen(*e) + 1 > end)
				return false;
		return true;
	}
}


void note_launcher_environment(int argc, char **argv, char **envp)
{
	if (!envp)
		return;
	note_library_path(envp);

	/*
	 * The kernel writes the argument strings, the environment's and the
	 * program's file name (AT_EXECFN) one after the other: the block is
	 * what lies between the end of the last argument and the file name,
	 * the strings the loader took out of 'envp' of a privileged program
	 * too. /proc/PID/environ shows exactly that range.
	 */
	char *const start = argc > 0 ? argv[argc - 1] + strlen(argv[argc - 1]) + 1 : nullptr;
	char *const end   = (char *)getauxval(AT_EXECFN);
	if (plausible(envp, start, end)) {
		block_start = start;
		block_end   = end;
		return;
	}
	/* otherwise from the first string to the end of the last */
	for (char **e = envp; *e; e++) {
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


std::string const &loader_library_path()
{
	return library_path();
}
