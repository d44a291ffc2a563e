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

#include <ombrel-run/start/sanitizer_runtime.h>

extern char **environ;

namespace {

	/* set in the launcher started again, against a second start */
	char const preloaded_marker[] = "OMBREL_RUN_SANITIZER_PRELOADED";

	bool read_at(int fd, off_t offset, void *buf, size_t len)
	{
		return offset >= 0 && pread(fd, buf, len, offset) == (ssize_t)len;
	}

	struct Dynamic_needs
	{
		std::vector<std::string> needed;
		std::vector<std::string> search;   /* DT_RUNPATH, or DT_RPATH, split */
	};

	/*
	 * The needed libraries and search paths of the shared object 'fd' of
	 * the launcher's own class, read from its dynamic section. False for
	 * anything else: the loader has its own words for those files.
	 */
	bool read_dynamic_needs(int fd, Dynamic_needs &needs)
	{
		/* the header and, as linkers place them, the program headers in one read */
		char head[4096];
		ssize_t const got = pread(fd, head, sizeof(head), 0);
		ElfW(Ehdr) eh;
		if (got < (ssize_t)sizeof(eh))
			return false;
		memcpy(&eh, head, sizeof(eh));
		if (memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0
		 || eh.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
		 || eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phnum > 4096)
			return false;

		std::vector<ElfW(Phdr)> ph(eh.e_phnum);
		size_t const ph_len = ph.size() * sizeof(ElfW(Phdr));
		if (eh.e_phoff <= (size_t)got && ph_len <= (size_t)got - eh.e_phoff)
			memcpy(ph.data(), head + eh.e_phoff, ph_len);
		else if (!read_at(fd, (off_t)eh.e_phoff, ph.data(), ph_len))
			return false;

		/* a virtual address of a loaded segment as a file offset */
		auto file_offset = [&] (ElfW(Addr) vaddr, off_t &offset) {
			for (ElfW(Phdr) const &p : ph)
				if (p.p_type == PT_LOAD && vaddr >= p.p_vaddr && vaddr - p.p_vaddr < p.p_filesz) {
					offset = (off_t)(vaddr - p.p_vaddr + p.p_offset);
					return true;
				}
			return false;
		};

		for (ElfW(Phdr) const &p : ph) {
			if (p.p_type != PT_DYNAMIC || p.p_filesz > (1u << 20))
				continue;
			std::vector<ElfW(Dyn)> dyn(p.p_filesz / sizeof(ElfW(Dyn)));
			if (!read_at(fd, (off_t)p.p_offset, dyn.data(), dyn.size() * sizeof(ElfW(Dyn))))
				return false;

			ElfW(Addr) strtab = 0;
			size_t strsz = 0;
			std::vector<size_t> needed;
			size_t runpath = SIZE_MAX, rpath = SIZE_MAX;
			for (ElfW(Dyn) const &d : dyn) {
				if (d.d_tag == DT_NULL) break;
				if (d.d_tag == DT_STRTAB)  strtab = d.d_un.d_ptr;
				if (d.d_tag == DT_STRSZ)   strsz  = d.d_un.d_val;
				if (d.d_tag == DT_NEEDED)  needed.push_back(d.d_un.d_val);
				if (d.d_tag == DT_RUNPATH) runpath = d.d_un.d_val;
				if (d.d_tag == DT_RPATH)   rpath   = d.d_un.d_val;
			}
			off_t strings_at;
			if (strsz == 0 || strsz > (16u << 20) || !file_offset(strtab, strings_at))
				return false;
			std::string strings(strsz, '\0');
			if (!read_at(fd, strings_at, strings.data(), strsz))
				return false;
			auto string_at = [&] (size_t at) {
				return at < strsz ? std::string(strings.c_str() + at) : std::string(); };

			for (size_t at : needed)
				needs.needed.push_back(string_at(at));
			std::string const path = string_at(runpath != SIZE_MAX ? runpath : rpath);
			for (size_t from = 0, colon; from <= path.size(); from = colon + 1) {
				colon = path.find(':', from);
				if (colon == std::string::npos) colon = path.size();
				needs.search.push_back(path.substr(from, colon - from));
			}
			return true;
		}
		return false;
	}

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
	std::string resolve(std::string const &name, Dynamic_needs const &needs, std::string const &origin)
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

	bool trusted_as_privileged(std::string const &file, std::string &why)
	{
		struct stat st;
		if (stat(file.c_str(), &st) != 0) {
			why = strerror(errno);
			return false;
		}
		if (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH))) {
			why = "it is not owned by root, or group or others can write it";
			return false;
		}
		return true;
	}
}


bool preload_sanitizer_runtime(std::string const &component, char **argv, bool privileged,
                               std::string &error)
{
	/* a name without a slash is a file here, as for loading it */
	std::string const file = component.find('/') == std::string::npos ? "./" + component : component;
	int const fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return true;   /* the loading says what is wrong with it */
	struct stat st;
	Dynamic_needs needs;
	bool const read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_dynamic_needs(fd, needs);
	close(fd);
	if (!read)
		return true;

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

	std::string why;
	if (privileged && !trusted_as_privileged(runtime, why)) {
		error = "not preloading the sanitizer runtime " + runtime + " that '" + component
		      + "' needs, in a privileged run: " + why;
		return false;
	}

	/* the launcher again, with the same arguments and the runtime first */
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
	error = std::string("cannot start ombrel-run again with the sanitizer runtime that '")
	      + component + "' needs preloaded: " + strerror(errno);
	return false;
}
