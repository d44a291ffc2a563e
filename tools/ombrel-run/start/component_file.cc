/*
 * Judges from a file's ELF headers and dynamic symbols whether it can be a component, with none of
 * its code run. check_component_file works from the path down to the symbols, and the first check
 * that fails sets 'error' and returns the exit status. The order matters: the type and the tables
 * are interpreted only once class, byte order and machine match. The tables are read through
 * read_items, which holds them to the size fstat gave for the open file.
 */
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <vector>

#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/files/fd.h>

namespace {

	/* the ELF types of this machine's shared objects */
	using Ehdr = ElfW(Ehdr);
	using Phdr = ElfW(Phdr);
	using Shdr = ElfW(Shdr);
	using Sym  = ElfW(Sym);

#if defined(__x86_64__)
	constexpr unsigned machine = EM_X86_64;
#elif defined(__aarch64__)
	constexpr unsigned machine = EM_AARCH64;
#elif defined(__i386__)
	constexpr unsigned machine = EM_386;
#elif defined(__arm__)
	constexpr unsigned machine = EM_ARM;
#else
	constexpr unsigned machine = EM_NONE;  /* not compared */
#endif

	/* 'count' items of T at 'offset' of a file of 'size' bytes, or none */
	template <typename T>
	bool read_items(int fd, off_t size, unsigned long long offset, unsigned long long count,
	                std::vector<T> &items)
	{
		unsigned long long const bytes = count * sizeof(T);
		// The cap on 'count' keeps the product above from wrapping, and 'offset' is tested first
		// so that size - offset cannot wrap either. With size 1000 and offset 900, 128 bytes are
		// refused because 100 remain. Zero items succeed and leave 'items' empty.
		if (count > (1ull << 32) || offset > (unsigned long long)size || bytes > (unsigned long long)size - offset)
			return false;
		items.resize((size_t)count);
		return pread(fd, items.data(), (size_t)bytes, (off_t)offset) == (ssize_t)bytes;
	}

	enum class Main { DEFINED, MISSING, UNKNOWN };

	/* whether the dynamic symbol table defines a visible main */
	Main exported_main(int fd, off_t size, Ehdr const &h)
	{
		std::vector<Shdr> sections;
		if (h.e_shentsize != sizeof(Shdr) || !read_items(fd, size, h.e_shoff, h.e_shnum, sections))
			return Main::UNKNOWN;

		for (Shdr const &s : sections) {
			// sh_link is the index of the string table that holds the symbols' names, so it must
			// lie inside 'sections' before it is used below.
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
				// An undefined entry is a main the file imports, and a local or hidden one cannot
				// be bound from outside, so neither counts. More than 4 bytes must remain because
				// the comparison takes 5, the closing NUL included: "main" matches, "mainloop"
				// does not.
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

	// Programs and shared objects can both be ET_DYN; a PT_INTERP segment, which names the loader
	// a program asks for, tells them apart. An unreadable table gives false, so only a segment
	// actually seen refuses the file.
	bool has_interpreter(int fd, off_t size, Ehdr const &h)
	{
		std::vector<Phdr> segments;
		if (h.e_phentsize != sizeof(Phdr) || !read_items(fd, size, h.e_phoff, h.e_phnum, segments))
			return false;
		for (Phdr const &p : segments)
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
	// The path may lead to another file since the stat, so the type is tested again on the
	// descriptor, and O_NONBLOCK keeps a FIFO put there meanwhile from blocking the open.
	Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
	if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
		error = "'" + path + "': " + (fd.valid() ? "is not a regular file" : strerror(errno));
		return EXIT_NOT_LOADABLE;
	}

	Ehdr h;
	bool const elf = pread(fd.get(), &h, sizeof(h), 0) == (ssize_t)sizeof(h)
	              && !memcmp(h.e_ident, ELFMAG, SELFMAG);
	if (!elf) {
		error = "'" + path + "' is not an ELF file, so it cannot be loaded as a component";
		return EXIT_NOT_LOADABLE;
	}

	bool const this_machine = h.e_ident[EI_CLASS] == (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
	                       && h.e_ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB)
	                       && (machine == EM_NONE || h.e_machine == machine);
	if (!this_machine) {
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

	// UNKNOWN passes: the loader does not need section headers, so a file without them may still
	// load.
	if (exported_main(fd.get(), st.st_size, h) == Main::MISSING) {
		error = "'" + path + "' does not export main, which vireon.lib.so calls: a component's "
		        "main must be exported (vireon_add_component does it)";
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}
