#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include <ombrel-run/files/read_all.h>

namespace {

	/* what a read asks for at least when 'out' has no room reserved */
	size_t const step = 64 * 1024;

	/* read straight into 'out': a file whose size was reserved for is
	 * read without a copy and without growing 'out' again */
	template <typename Text>
	Read_end read_into(int fd, Text &out, size_t limit)
	{
		/* what the caller reserved (an empty string's own bytes are no reservation) */
		size_t const reserved = out.capacity() > Text().capacity() ? out.capacity() : 0;
		for (;;) {
			size_t const held = out.size();
			if (held >= limit)
				return Read_end::LIMIT;
			/* the reservation is read into as it is; beyond it a step at a
			 * time, so that no read clears much more room than it fills */
			size_t const room = std::min(held < reserved ? reserved - held : step, limit - held);
			out.resize(held + room);
			ssize_t const n = read(fd, out.data() + held, room);
			int const read_errno = errno;
			out.resize(held + (n > 0 ? (size_t)n : 0));
			errno = read_errno;
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0)
				return Read_end::ERROR;
			if (n == 0)
				return Read_end::END;
		}
	}
}


Read_end read_all(int fd, std::vector<char> &out, size_t limit) { return read_into(fd, out, limit); }
Read_end read_all(int fd, std::string &out, size_t limit) { return read_into(fd, out, limit); }
