#pragma once

/*
 * A text placed so that the byte after its last one lies on an
 * inaccessible page: a scan that reads one byte too far crashes at once,
 * and no NUL follows the text to stop a scan that forgets its bound.
 */

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

class Guarded_text
{
	private:

		char         *_map  = nullptr;
		size_t        _size = 0;
		char const   *_text = nullptr;
		unsigned long _len  = 0;

	public:

		explicit Guarded_text(std::string_view text)
		: _len(text.size())
		{
			size_t const page = (size_t)sysconf(_SC_PAGESIZE);
			size_t const data = (text.size() + page - 1) / page * page;

			_size = data + page;
			void *map = mmap(nullptr, _size, PROT_READ | PROT_WRITE,
			                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
			if (map == MAP_FAILED)
				throw std::runtime_error("mmap failed");
			_map = (char *)map;

			char *dst = _map + data - text.size();
			if (text.size())
				memcpy(dst, text.data(), text.size());
			if (mprotect(_map + data, page, PROT_NONE) != 0)
				throw std::runtime_error("mprotect failed");
			/* the text is read-only to the reader, as a configuration is */
			if (data && mprotect(_map, data, PROT_READ) != 0)
				throw std::runtime_error("mprotect failed");
			_text = dst;
		}

		~Guarded_text() { munmap(_map, _size); }

		Guarded_text(Guarded_text const &) = delete;
		Guarded_text &operator = (Guarded_text const &) = delete;

		char const   *start() const { return _text; }
		unsigned long len()   const { return _len; }

		/* offset of a pointer into the text, for readable expectations */
		long offset(char const *p) const { return p ? p - _text : -1; }
};
