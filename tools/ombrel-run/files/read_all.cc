#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include <ombrel-run/files/read_all.h>

namespace {

	template <typename Text>
	Read_end read_into(int fd, Text &out, size_t limit)
	{
		/* static: the launcher's stack may be small, and it reads one descriptor at a time */
		static char chunk[1 << 20];
		for (;;) {
			if (out.size() >= limit)
				return Read_end::LIMIT;
			ssize_t const n = read(fd, chunk, std::min(sizeof(chunk), limit - out.size()));
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0)
				return Read_end::ERROR;
			if (n == 0)
				return Read_end::END;
			out.insert(out.end(), chunk, chunk + n);
		}
	}
}


Read_end read_all(int fd, std::vector<char> &out, size_t limit) { return read_into(fd, out, limit); }
Read_end read_all(int fd, std::string &out, size_t limit) { return read_into(fd, out, limit); }
