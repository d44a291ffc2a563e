#pragma once

/* A regular file mapped read-only, for what the launcher reads of a library's data */

#include <cstddef>
#include <string>
#include <vector>

class Mapped_file
{
	void const *_data = nullptr;
	size_t      _size = 0;

	public:

		/* 'path' mapped when it is a regular file of at most 'limit' bytes; empty otherwise */
		Mapped_file(std::string const &path, size_t limit);
		~Mapped_file();
		Mapped_file(Mapped_file const &) = delete;
		Mapped_file &operator=(Mapped_file const &) = delete;

		char const *data() const { return static_cast<char const *>(_data); }
		size_t      size() const { return _size; }

		/* the NUL-terminated text at 'offset', or empty when it runs off the end */
		std::string text_at(size_t offset) const;

		/* every NUL-terminated string of printable bytes that starts with '/' */
		std::vector<std::string> absolute_paths() const;
};
