#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/start/config_trust.h>
#include <ombrel-run/start/sanitizer_runtime.h>

extern char **environ;

namespace {

	/* set in the launcher started again, against a second start */
	char const preloaded_marker[] = "OMBREL_RUN_SANITIZER_PRELOADED";

	/* the sanitizer runtimes that must come first among the loaded libraries */
	bool must_come_first(std::string const &name)
	{
		return name.rfind("libasan.so", 0) == 0;
	}

	/* 'entry' with $ORIGIN and ${ORIGIN} replaced by 'origin' */
	std::string expand_origin(std::string entry, std::string const &origin)
	{
		for (char const *token : { "${ORIGIN}", "$ORIGIN" })
			for (size_t at; (at = entry.find(token)) != std::string::npos; )
				entry.replace(at, strlen(token), origin);
		return entry;
	}

	/* the directory the launcher's C library was loaded from: one the
	 * loader searches by default */
	std::string libc_directory()
	{
		Dl_info info;
		if (!dladdr((void *)&getpid, &info) || !info.dli_fname)
			return "";
		std::string const file = info.dli_fname;
		return file.substr(0, file.rfind('/'));
	}

	/*
	 * 'name' looked for as the loader looks for a needed library of the
	 * component: its RUNPATH, then the system's directories. Empty when
	 * none holds it.
	 */
	std::string resolve(std::string const &name, Elf_needs const &needs, std::string const &origin)
	{
		std::vector<std::string> dirs;
		for (std::string const &entry : needs.search)
			if (!entry.empty())
				dirs.push_back(expand_origin(entry, origin));
		std::string const libc_dir = libc_directory();
		if (!libc_dir.empty()) {
			dirs.push_back(libc_dir);
			if (libc_dir.rfind("/usr/", 0) != 0)
				dirs.push_back("/usr" + libc_dir);
		}
		dirs.insert(dirs.end(), { "/lib", "/usr/lib" });

		for (std::string const &dir : dirs) {
			if (dir.empty() || dir[0] != '/')
				continue;   /* relative to the current directory: never */
			std::string const candidate = dir + "/" + name;
			char real[PATH_MAX];
			if (access(candidate.c_str(), R_OK) == 0 && realpath(candidate.c_str(), real))
				return real;
		}
		return "";
	}

	/*
	 * Why the runtime at 'real' (a path without links) is not trusted in a
	 * privileged run, or empty: the configuration's rule, for the file and
	 * every directory above it, walked by descriptor without following a
	 * link. Then nobody but root and the real user can change what the
	 * loader finds at that path when it opens it again.
	 */
	std::string untrusted(std::string const &real)
	{
		Fd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
		std::string walked = "/";
		for (size_t from = 1; ; ) {
			struct stat st;
			if (!at.valid() || fstat(at.get(), &st) != 0)
				return "'" + walked + "': " + strerror(errno);
			bool const last = from > real.size();
			if (S_ISLNK(st.st_mode))
				return "'" + walked + "' has become a symbolic link";
			if (!last && !S_ISDIR(st.st_mode))
				return "'" + walked + "' is not a directory";
			if (!trusted_owner(st.st_uid))
				return "'" + walked + "' belongs to user " + std::to_string(st.st_uid)
				     + ", neither root nor the user who started ombrel-run";
			if (others_can_change(st))
				return "'" + walked + "' can be " + (last ? "written" : "changed")
				     + " by its group or others";
			if (last)
				return S_ISREG(st.st_mode) ? "" : "'" + walked + "' is not a regular file";
			size_t const slash = std::min(real.find('/', from), real.size());
			std::string const name = real.substr(from, slash - from);
			at = Fd(openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
			walked = real.substr(0, slash);
			from = slash + 1;
		}
	}

	/* the component's needs, read from its file without loading it; false for no ELF file of this machine */
	bool component_needs(std::string const &file, Elf_needs &needs)
	{
		Fd const fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
		struct stat st;
		Elf_header h;
		return fd.valid() && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)
		    && read_elf_header(fd.get(), h) && read_needs(fd.get(), st.st_size, h, needs);
	}

	/* the launcher again, with the same arguments and 'runtime' preloaded before all else */
	void start_again_with(std::string const &runtime, char **argv)
	{
		std::vector<std::string> env_strings;
		std::string preload = "LD_PRELOAD=" + runtime;
		for (char **e = environ; e && *e; e++) {
			if (!strncmp(*e, "LD_PRELOAD=", 11))
				preload += std::string(":") + (*e + 11);
			else
				env_strings.emplace_back(*e);
		}
		env_strings.push_back(preload);
		env_strings.push_back(std::string(preloaded_marker) + "=1");
		std::vector<char *> env;
		for (std::string &s : env_strings)
			env.push_back(s.data());
		env.push_back(nullptr);
		execve("/proc/self/exe", argv, env.data());
	}
}


bool preload_sanitizer_runtime(std::string const &component, char **argv, bool privileged,
                               std::string &error)
{
	/* a name without a slash is a file here, as for loading it */
	std::string const file = component.find('/') == std::string::npos ? "./" + component : component;
	Elf_needs needs;
	if (!component_needs(file, needs))
		return true;   /* the loading says what is wrong with it */

	std::string runtime_name;
	for (std::string const &name : needs.needed)
		if (must_come_first(name))
			runtime_name = name;
	if (runtime_name.empty())
		return true;

	char real[PATH_MAX];
	std::string const origin = realpath(file.c_str(), real)
	                         ? std::string(real).substr(0, std::string(real).rfind('/')) : "";
	std::string const runtime = resolve(runtime_name, needs, origin);
	if (runtime.empty()) {
		error = "'" + component + "' needs the sanitizer runtime " + runtime_name
		      + ", which is in none of the directories the loader would search for it";
		return false;
	}

	/* loaded already: preloaded by this launcher's first start, or by the user */
	if (void *loaded = dlopen(runtime.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
		dlclose(loaded);
		return true;
	}
	if (getenv(preloaded_marker)) {
		error = "'" + component + "' needs the sanitizer runtime " + runtime + " loaded first, "
		        "and it did not load though preloaded";
		return false;
	}

	/* the loader splits LD_PRELOAD at spaces and colons: such a path would preload other files */
	std::string const refused = "not preloading the sanitizer runtime " + runtime + " that '"
	                          + component + "' needs";
	if (runtime.find_first_of(" :") != std::string::npos || has_control_byte(runtime)) {
		error = refused + ": its path holds a space, a colon or a control byte, where the loader's "
		        "LD_PRELOAD would split it and load other files; move it to a path without them";
		return false;
	}
	std::string const why = privileged ? untrusted(runtime) : "";
	if (!why.empty()) {
		error = refused + ", in a privileged run: " + why;
		return false;
	}
	start_again_with(runtime, argv);
	error = std::string("cannot start ombrel-run again with the sanitizer runtime that '")
	      + component + "' needs preloaded: " + strerror(errno);
	return false;
}
