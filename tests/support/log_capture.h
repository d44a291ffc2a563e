#pragma once

/* Collects the host log's lines in a memory file for the lifetime of the object */

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <platform/host.h>

struct Log_capture
{
	int fd = memfd_create("log", MFD_CLOEXEC);

	Log_capture()  { Ombrel::Host::log_to(fd); }
	~Log_capture() { Ombrel::Host::log_to(STDERR_FILENO); close(fd); }

	std::string text() const
	{
		std::string all;
		char buf[4096];
		off_t at = 0;
		for (ssize_t n; (n = pread(fd, buf, sizeof(buf), at)) > 0; at += n)
			all.append(buf, (size_t)n);
		return all;
	}

	/* the text so far, leaving the log empty: it writes at the file's
	 * offset, so the truncation rewinds that too */
	std::string take()
	{
		std::string const all = text();
		if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
			abort();
		return all;
	}

	static std::vector<std::string> lines_of(std::string const &all)
	{
		std::vector<std::string> out;
		size_t pos = 0;
		for (size_t nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1)
			out.push_back(all.substr(pos, nl - pos));
		return out;
	}

	std::vector<std::string> lines() const { return lines_of(text()); }
};
