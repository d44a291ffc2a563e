/*
 * Host log: collects each message and writes it with one write, its text
 * followed by a line feed, so that messages of several writers never mix.
 */

#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

#include <platform/host.h>
#include <platform/log.h>

struct Ombrel::Log::Impl : Output
{
	std::mutex  mutex;
	std::string message;
	int         fd = STDERR_FILENO;

	void out_string(char const *str, unsigned long len) override
	{
		message.append(str, len);
	}

	void write_message()
	{
		message += '\n';

		char const *p = message.data();
		size_t left = message.size();
		while (left) {
			ssize_t const n = ::write(fd, p, left);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				break;  /* a log that cannot be written loses the message, nothing else */
			p += n;
			left -= (size_t)n;
		}
		message.clear();
	}
};


namespace {

	/* the one log of the process, shared by the launcher and the component */
	Ombrel::Log::Impl &host_log()
	{
		static Ombrel::Log::Impl impl;
		return impl;
	}
}


Ombrel::Log &Ombrel::Log::log()
{
	static Log log(host_log());
	return log;
}


void Ombrel::Log::_acquire(Type)
{
	_impl.mutex.lock();
	_impl.message.clear();
}


void Ombrel::Log::_release()
{
	_impl.write_message();
	_impl.mutex.unlock();
}


Ombrel::Output &Ombrel::Log::output() { return _impl; }


void Ombrel::print(Output &output, char const *str)
{
	unsigned long len = 0;
	while (str[len])
		len++;
	output.out_string(str, len);
}


void Ombrel::Host::log_to(int fd)
{
	Log::Impl &impl = host_log();
	std::lock_guard<std::mutex> guard(impl.mutex);
	impl.fd = fd;
}
