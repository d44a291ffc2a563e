#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <vector>

#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/fd.h>

namespace {

	using Shdr = ElfW(Shdr);
	using Sym  = ElfW(Sym);

	enum class Main { DEFINED, MISSING, UNKNOWN };

	/* whether the dynamic symbol table defines a visible main */
	Main exported_main(int fd, off_t size, Elf_header const &h)
	{
		std::vector<Shdr> sections;
		if (h.e_shentsize != sizeof(Shdr) || !read_items(fd, size, h.e_shoff, h.e_shnum, sections))
			return Main::UNKNOWN;

		for (Shdr const &s : sections) {
			if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size() || s.sh_entsize != sizeof(Sym))
				continue;
			std::vector<Sym>  symbols;
			std::vector<char> names;
			Shdr const &strings = sections[s.sh_link];
			if (!read_items(fd, size, s.sh_offset, s.sh_size / sizeof(Sym), symbols)
			 || !read_items(fd, size, strings.sh_offset, strings.sh_size, names))
				return Main::UNKNOWN;

			for (Sym const &sym : symbols) {
				unsigned char const bind = ELF64_ST_BIND(sym.st_info);
				if (sym.st_name < names.size() && sym.st_shndx != SHN_UNDEF
				 && (bind == STB_GLOBAL || bind == STB_WEAK)
				 && ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT
				 && names.size() - sym.st_name > 4
				 && !memcmp(&names[sym.st_name], "main", 5))
					return Main::DEFINED;
			}
			return Main::MISSING;
		}
		/* no section headers: the loader alone could tell */
		return sections.empty() ? Main::UNKNOWN : Main::MISSING;
	}

	bool has_interpreter(int fd, off_t size, Elf_header const &h)
	{
		std::vector<Elf_segment> segments;
		if (!read_segments(fd, size, h, segments))
			return false;
		for (Elf_segment const &p : segments)
			if (p.p_type == PT_INTERP)
				return true;
		return false;
	}
}


int check_component_file(std::string const &path, std::string &error)
{
	/* as a start finds it: a name without a slash is a file here */
	struct stat st;
	if (int const status = find_component(path, st, error))
		return status;

	/* a FIFO or device is never opened for reading here: it could block or act */
	if (!S_ISREG(st.st_mode)) {
		error = "'" + path + "' is not a regular file, so it is no component";
		return EXIT_NOT_LOADABLE;
	}
	Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
	if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
		error = "'" + path + "': " + (fd.valid() ? "is not a regular file" : strerror(errno));
		return EXIT_NOT_LOADABLE;
	}

	Elf_header h;
	if (!read_elf_header(fd.get(), h)) {
		error = "'" + path + "' is not an ELF file, so it cannot be loaded as a component";
		return EXIT_NOT_LOADABLE;
	}

	if (!for_this_machine(h)) {
		error = "'" + path + "' is built for another machine, so it cannot be loaded";
		return EXIT_NOT_LOADABLE;
	}

	if (h.e_type != ET_DYN) {
		error = "'" + path + "' is not a shared object: a component is built with vireon_add_component";
		return EXIT_NOT_LOADABLE;
	}
	if (has_interpreter(fd.get(), st.st_size, h)) {
		error = "'" + path + "' is a position-independent executable, not a shared object: "
		        "a component is built with vireon_add_component";
		return EXIT_NOT_LOADABLE;
	}

	if (exported_main(fd.get(), st.st_size, h) == Main::MISSING) {
		error = "'" + path + "' does not export main, which vireon.lib.so calls: a component's "
		        "main must be exported (vireon_add_component does it)";
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}
