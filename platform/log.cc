/*
 * Host log: collects each message in a buffer of its own and writes it with
 * one write, its text followed by a line feed, so that messages of several
 * writers never mix. Nothing is allocated, so a log message cannot fail
 * when memory runs out; a message longer than the buffer is written in
 * pieces, still whole between other messages.
 */

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include <platform/host.h>
#include <platform/log.h>

struct Ombrel::Log::Impl : Output
{
	std::mutex    mutex;
	char          buffer[4096];
	unsigned long used = 0;
	int           fd = STDERR_FILENO;
	Output       *sink = nullptr;

	void flush()
	{
		if (sink) {
			sink->out_string(buffer, used);
			used = 0;
			return;
		}
		if (fd < 0) {
			used = 0;
			return;
		}
		char const *p = buffer;
		unsigned long left = used;
		while (left) {
			ssize_t const n = ::write(fd, p, left);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				break;  /* a log that cannot be written loses the message, nothing else */
			p += n;
			left -= (unsigned long)n;
		}
		used = 0;
	}

	void out_string(char const *str, unsigned long len) override
	{
		while (len) {
			if (used == sizeof(buffer))
				flush();
			unsigned long const n = len < sizeof(buffer) - used ? len : sizeof(buffer) - used;
			memcpy(buffer + used, str, n);
			used += n;
			str  += n;
			len  -= n;
		}
	}

	void write_message()
	{
		out_string("\n", 1);
		flush();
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
	_impl.used = 0;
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


void Ombrel::Host::log_to(Output *sink)
{
	Log::Impl &impl = host_log();
	std::lock_guard<std::mutex> guard(impl.mutex);
	impl.sink = sink;
}
