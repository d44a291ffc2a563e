/*
 * Finds which shared object files a start needs, from two sources: the list of objects loaded in
 * this process, and the text the program interpreter prints for another file. Both pass through
 * lexically_clean, so that their paths can be compared as strings. The interpreter found by
 * walking the loaded objects is also the program that needed_objects runs; without one, or when
 * the pipe or the spawn fails, the result is empty rather than an error.
 */
#include <cerrno>
#include <climits>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ombrel-run/isolate/shared_objects.h>
#include <ombrel-run/files/read_all.h>

namespace {

	struct Collected
	{
		std::vector<std::string> names;
		std::string              interpreter;  /* the launcher's PT_INTERP */
	};

	int collect(dl_phdr_info *info, size_t, void *data)
	{
		Collected &c = *static_cast<Collected *>(data);

		/* the launcher itself comes first, with an empty name */
		if (c.interpreter.empty() && (!info->dlpi_name || !info->dlpi_name[0]))
			for (int i = 0; i < info->dlpi_phnum; i++)
				if (info->dlpi_phdr[i].p_type == PT_INTERP)
					c.interpreter = (char const *)(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);

		/* the vDSO and the launcher have no path of their own */
		if (info->dlpi_name && info->dlpi_name[0] == '/')
			c.names.push_back(info->dlpi_name);
		// A value other than 0 would end the walk at this object.
		return 0;
	}

	Collected collected()
	{
		Collected c;
		dl_iterate_phdr(collect, &c);
		return c;
	}

	/* "\tNAME => PATH (0xADDR)" or "\tPATH (0xADDR)": PATH, or empty */
	std::string listed_path(std::string line)
	{
		// '\tlibm.so.6 => /lib/libm.so.6 (0x7f00)' gives '/lib/libm.so.6'; 'libx.so => not found'
		// gives an empty string, as what follows the arrow does not start with a slash.
		size_t const arrow = line.find(" => ");
		if (arrow != std::string::npos)
			line = line.substr(arrow + 4);
		// Searched from the end, so a path that itself holds ' (0x' keeps it.
		size_t const address = line.rfind(" (0x");
		if (address != std::string::npos)
			line = line.substr(0, address);
		size_t const start = line.find_first_not_of(" \t");
		if (start == std::string::npos || line[start] != '/')
			return "";
		return line.substr(start);
	}
}


std::vector<std::string> loaded_objects()
{
	std::vector<std::string> names = collected().names;
	for (std::string &name : names)
		name = lexically_clean(name);
	return names;
}


std::vector<std::string> needed_objects(std::string const &file)
{
	std::string const interpreter = collected().interpreter;
	if (interpreter.empty())
		return { };

	int out[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return { };

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

	char *const argv[] = { (char *)interpreter.c_str(), (char *)"--list", (char *)file.c_str(), nullptr };
	char *const envp[] = { nullptr };
	pid_t pid = -1;
	int const spawned = posix_spawn(&pid, interpreter.c_str(), &actions, nullptr, argv, envp);
	posix_spawn_file_actions_destroy(&actions);
	// The child has its own copy as standard output; while this one stayed open, the read below
	// would never see the end of the output.
	close(out[1]);

	std::string text;
	if (spawned == 0) {
		read_all(out[0], text, 1 << 20);
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
	}
	close(out[0]);

	std::vector<std::string> objects;
	for (size_t at = 0; at < text.size(); ) {
		size_t const end = std::min(text.find('\n', at), text.size());
		std::string const path = listed_path(text.substr(at, end - at));
		if (!path.empty())
			objects.push_back(lexically_clean(path));
		at = end + 1;
	}
	return objects;
}


std::string lexically_clean(std::string const &path)
{
	// '/usr/lib/../lib64/./libc.so' becomes '/usr/lib64/libc.so': 'lib' is pushed, then popped by
	// '..'. A '..' at the root is dropped, and the result starts with a slash even for a relative
	// or empty path.
	std::vector<std::string> parts;
	for (size_t at = 0; at <= path.size(); ) {
		size_t const end = std::min(path.find('/', at), path.size());
		std::string const part = path.substr(at, end - at);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(part);
		at = end + 1;
	}
	std::string out;
	for (std::string const &part : parts)
		out += "/" + part;
	return out.empty() ? "/" : out;
}
