#include <algorithm>
#include <cstring>
#include <unistd.h>

#include <ombrel-run/files/elf_file.h>

namespace {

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

	using Dynamic = ElfW(Dyn);
	using Section = ElfW(Shdr);
	using Symbol  = ElfW(Sym);

	unsigned char const this_class = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
	unsigned char const this_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

	/* the machine's name as uname -m gives it, or its number */
	std::string machine_name(unsigned number)
	{
		struct Name { unsigned number; char const *name; };
		static Name const names[] = {
			{ EM_386, "i386" }, { EM_X86_64, "x86_64" }, { EM_ARM, "arm" }, { EM_AARCH64, "aarch64" },
			{ EM_RISCV, "riscv" }, { EM_PPC, "ppc" }, { EM_PPC64, "ppc64" }, { EM_S390, "s390x" },
			{ EM_MIPS, "mips" }, { EM_SPARCV9, "sparc64" }, { EM_IA_64, "ia64" }, { 258, "loongarch" } };
		for (Name const &n : names)
			if (n.number == number)
				return n.name;
		return "the machine numbered " + std::to_string(number);
	}

	/* 'machine' with the word size and byte order of 'h' that differ from this machine's */
	std::string described(std::string const &machine, Elf_header const &h,
	                      unsigned char word, unsigned char order)
	{
		std::string more;
		if (h.e_ident[EI_CLASS] != this_class)
			more += word == ELFCLASS64 ? "64-bit" : "32-bit";
		if (h.e_ident[EI_DATA] != this_order)
			more += std::string(more.empty() ? "" : ", ") + (order == ELFDATA2MSB ? "big-endian" : "little-endian");
		return more.empty() ? machine : machine + " (" + more + ")";
	}

	/* a virtual address of a loaded segment as a file offset */
	bool file_offset(std::vector<Elf_segment> const &segments, ElfW(Addr) address, off_t &offset)
	{
		for (Elf_segment const &p : segments)
			if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz) {
				offset = (off_t)(address - p.p_vaddr + p.p_offset);
				return true;
			}
		return false;
	}

	/*
	 * The dynamic entries and where their strings lie: only the part of
	 * the table that holds the strings used is read, not the whole, which
	 * a large library's exported names make megabytes long (the linker
	 * puts the libraries' names and search path side by side)
	 */
	struct Dynamic_table
	{
		int                 fd = -1;
		off_t               strings_at = 0;
		size_t              strings_size = 0;
		std::vector<size_t> needed { };
		size_t              search = SIZE_MAX;
		bool                search_is_rpath = false;

		mutable std::vector<char> window { };  /* the table from 'window_at' on */
		mutable size_t            window_at = 0;

		/* the string at 'offset', to its NUL or the table's end */
		std::string at(size_t offset) const
		{
			std::string text;
			while (offset < strings_size) {
				if (offset < window_at || offset - window_at >= window.size()) {
					window.resize(std::min(size_t(4096), strings_size - offset));
					window_at = offset;
					if (pread(fd, window.data(), window.size(), strings_at + (off_t)offset)
					    != (ssize_t)window.size()) {
						window.clear();
						return "";
					}
				}
				size_t const left = window.size() - (offset - window_at);
				char const *const from = window.data() + (offset - window_at);
				size_t const length = strnlen(from, left);
				text.append(from, length);
				if (length < left)
					break;
				offset += left;
			}
			return text;
		}
	};

	bool read_table(int fd, off_t size, std::vector<Elf_segment> const &segments,
	                Elf_segment const &dynamic_segment, Dynamic_table &table)
	{
		/* bounds far above any real object's, against a file that claims gigabytes */
		std::vector<Dynamic> entries;
		if (dynamic_segment.p_filesz > (1u << 20)
		 || !read_items(fd, size, dynamic_segment.p_offset, dynamic_segment.p_filesz / sizeof(Dynamic), entries))
			return false;
		ElfW(Addr) strtab = 0;
		size_t strsz = 0, runpath = SIZE_MAX, rpath = SIZE_MAX;
		for (Dynamic const &d : entries) {
			if (d.d_tag == DT_NULL)    break;
			if (d.d_tag == DT_STRTAB)  strtab  = d.d_un.d_ptr;
			if (d.d_tag == DT_STRSZ)   strsz   = d.d_un.d_val;
			if (d.d_tag == DT_NEEDED)  table.needed.push_back(d.d_un.d_val);
			if (d.d_tag == DT_RUNPATH) runpath = d.d_un.d_val;
			if (d.d_tag == DT_RPATH)   rpath   = d.d_un.d_val;
		}
		table.search = runpath != SIZE_MAX ? runpath : rpath;
		table.search_is_rpath = runpath == SIZE_MAX && rpath != SIZE_MAX;
		off_t strings_at;
		if (strsz == 0 || strsz > (16u << 20) || !file_offset(segments, strtab, strings_at)
		 || strings_at > size || strsz > (unsigned long long)(size - strings_at))
			return false;
		table.fd           = fd;
		table.strings_at   = strings_at;
		table.strings_size = strsz;
		return true;
	}
}


bool read_elf_header(int fd, Elf_header &header)
{
	return pread(fd, &header, sizeof(header), 0) == (ssize_t)sizeof(header)
	    && !memcmp(header.e_ident, ELFMAG, SELFMAG);
}


bool for_this_machine(Elf_header const &h)
{
	return h.e_ident[EI_CLASS] == this_class && h.e_ident[EI_DATA] == this_order
	    && (machine == EM_NONE || h.e_machine == machine);
}


std::string built_for(Elf_header const &h)
{
	/* e_machine lies where it does in either word size, in the file's byte order */
	unsigned const number = h.e_ident[EI_DATA] == this_order ? h.e_machine : __builtin_bswap16(h.e_machine);
	return described(machine_name(number), h, h.e_ident[EI_CLASS], h.e_ident[EI_DATA]);
}


std::string this_machine(Elf_header const &h)
{
	return described(machine_name(machine), h, this_class, this_order);
}


bool read_segments(int fd, off_t size, Elf_header const &h, std::vector<Elf_segment> &segments)
{
	return h.e_phentsize == sizeof(Elf_segment) && read_items(fd, size, h.e_phoff, h.e_phnum, segments);
}


bool read_needs(int fd, off_t size, Elf_header const &h, Elf_needs &needs)
{
	std::vector<Elf_segment> segments;
	if (!for_this_machine(h) || !read_segments(fd, size, h, segments))
		return false;
	for (Elf_segment const &p : segments) {
		Dynamic_table table;
		if (p.p_type != PT_DYNAMIC)
			continue;
		if (!read_table(fd, size, segments, p, table))
			return false;
		for (size_t at : table.needed)
			needs.needed.push_back(table.at(at));
		needs.search_text = table.search != SIZE_MAX ? table.at(table.search) : "";
		needs.search_is_rpath = table.search_is_rpath;
		std::string const &path = needs.search_text;
		for (size_t from = 0, colon; from <= path.size() && !path.empty(); from = colon + 1) {
			colon = std::min(path.find(':', from), path.size());
			needs.search.push_back(path.substr(from, colon - from));
		}
		return true;
	}
	return false;
}


Export exported_symbol(int fd, off_t size, Elf_header const &h, char const *name)
{
	std::vector<Section> sections;
	if (h.e_shentsize != sizeof(Section) || !read_items(fd, size, h.e_shoff, h.e_shnum, sections))
		return Export::UNKNOWN;

	size_t const length = strlen(name) + 1;
	for (Section const &s : sections) {
		if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size() || s.sh_entsize != sizeof(Symbol))
			continue;
		std::vector<Symbol> symbols;
		std::vector<char>   names;
		Section const &strings = sections[s.sh_link];
		if (!read_items(fd, size, s.sh_offset, s.sh_size / sizeof(Symbol), symbols)
		 || !read_items(fd, size, strings.sh_offset, strings.sh_size, names))
			return Export::UNKNOWN;

		for (Symbol const &sym : symbols) {
			unsigned char const bind = ELF64_ST_BIND(sym.st_info);
			if (sym.st_name < names.size() && sym.st_shndx != SHN_UNDEF
			 && (bind == STB_GLOBAL || bind == STB_WEAK)
			 && ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT
			 && names.size() - sym.st_name >= length
			 && !memcmp(&names[sym.st_name], name, length))
				return Export::DEFINED;
		}
		return Export::MISSING;
	}
	/* no section headers: the loader alone could tell */
	return sections.empty() ? Export::UNKNOWN : Export::MISSING;
}


bool has_control_byte(std::string const &text)
{
	for (unsigned char c : text)
		if (c < 0x20 || c == 0x7f)
			return true;
	return false;
}
