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


std::vector<std::string> Mapped_file::absolute_paths() const
{
	std::vector<std::string> paths;
	size_t start = 0;
	for (size_t i = 0; i < _size; i++) {
		unsigned char const c = (unsigned char)data()[i];
		if (c >= 0x20 && c < 0x7f)
			continue;
		if (c == 0 && i - start > 1 && data()[start] == '/')
			paths.emplace_back(data() + start, i - start);
		start = i + 1;
	}
	return paths;
}
