#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/mapped_file.h>

Mapped_file::Mapped_file(std::string const &path, size_t limit)
{
	Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
	struct stat st;
	if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
	 || (unsigned long long)st.st_size > limit)
		return;
	void *const map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
	if (map == MAP_FAILED)
		return;
	_data = map;
	_size = (size_t)st.st_size;
}


Mapped_file::~Mapped_file()
{
	if (_data)
		munmap(const_cast<void *>(_data), _size);
}


std::string Mapped_file::text_at(size_t offset) const
{
	if (offset >= _size)
		return "";
	size_t const n = strnlen(data() + offset, _size - offset);
	return offset + n < _size ? std::string(data() + offset, n) : "";
}


namespace {

	bool printable(char c) { return (unsigned char)c >= 0x20 && (unsigned char)c < 0x7f; }
}


std::vector<std::string> Mapped_file::absolute_paths() const
{
	/* from each '/' that starts a run of printable bytes, to the NUL that must end it */
	std::vector<std::string> paths;
	char const *const end = data() + _size;
	for (char const *at = data(); at && at < end; ) {
		at = static_cast<char const *>(memchr(at, '/', (size_t)(end - at)));
		if (!at)
			break;
		char const *next = at + 1;
		if (at == data() || !printable(at[-1])) {
			while (next < end && printable(*next))
				next++;
			if (next < end && *next == 0 && next - at > 1)
				paths.emplace_back(at, (size_t)(next - at));
		}
		at = next;
	}
	return paths;
}
