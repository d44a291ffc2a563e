#pragma once

/* The one owner of a file descriptor in the launcher */

#include <utility>
#include <unistd.h>

/* a file descriptor of our own, closed with it */
class Fd
{
	private:

		int _fd = -1;

	public:

		explicit Fd(int fd = -1) : _fd(fd) { }
		Fd(Fd &&other) : _fd(std::exchange(other._fd, -1)) { }
		Fd &operator = (Fd &&other)
		{
			std::swap(_fd, other._fd);
			return *this;
		}
		~Fd() { if (_fd >= 0) close(_fd); }

		int  get()   const { return _fd; }
		int  release()     { return std::exchange(_fd, -1); }
		bool valid() const { return _fd >= 0; }
};
