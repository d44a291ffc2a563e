#pragma once

/*
 * The launcher's one reader of ELF files, for what it must know of a
 * shared object without loading it: every offset and size is the file's
 * and is checked against the file's size before it is read
 */

#include <elf.h>
#include <link.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

using Elf_header  = ElfW(Ehdr);
using Elf_segment = ElfW(Phdr);

/* 'count' items of T at 'offset' of the file 'fd' of 'size' bytes; false when they are not all there */
template <typename T>
bool read_items(int fd, off_t size, unsigned long long offset, unsigned long long count,
                std::vector<T> &items)
{
	unsigned long long const bytes = count * sizeof(T);
	if (count > (1ull << 32) || offset > (unsigned long long)size || bytes > (unsigned long long)size - offset)
		return false;
	items.resize((size_t)count);
	return pread(fd, items.data(), (size_t)bytes, (off_t)offset) == (ssize_t)bytes;
}

/* the header, when the file starts with one */
bool read_elf_header(int fd, Elf_header &header);

/* whether the header is of this machine: class, byte order and machine */
bool for_this_machine(Elf_header const &header);

/*
 * The machine 'header' is built for, and this machine, as "aarch64" and
 * "x86_64": each with its word size and byte order where those differ
 */
std::string built_for(Elf_header const &header);
std::string this_machine(Elf_header const &header);

/* the program headers, when they are all in the file */
bool read_segments(int fd, off_t size, Elf_header const &header, std::vector<Elf_segment> &segments);

/* what the dynamic section says the loader must find for the object */
struct Elf_needs
{
	std::vector<std::string> needed;         /* DT_NEEDED, in order */
	std::vector<std::string> search;         /* DT_RUNPATH, or DT_RPATH, split at colons */
	std::string              search_text;    /* ... as the file holds it */
	bool                     search_is_rpath = false;
};

/*
 * The needs of the object 'fd' of 'size' bytes of this machine, from its
 * dynamic segment: false when it has none or it is not wholly in the file
 */
bool read_needs(int fd, off_t size, Elf_header const &header, Elf_needs &needs);

enum class Export { DEFINED, MISSING, UNKNOWN };

/* whether the file's dynamic symbol table defines and exports 'name'
 * (UNKNOWN: no section headers, or the table is not wholly in the file) */
Export exported_symbol(int fd, off_t size, Elf_header const &header, char const *name);

/* whether 'text' holds a byte below 0x20 or 0x7f, which no sane file name does */
bool has_control_byte(std::string const &text);
