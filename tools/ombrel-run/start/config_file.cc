#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include <ombrel-run/start/config_file.h>
#include <ombrel-run/start/config_trust.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/files/read_all.h>

namespace {

	/* the reader finds no element in a text this long */
	constexpr unsigned long LIMIT = Ombrel::Xml_node::Token::MAX_TEXT_LEN;

	char const too_large[] = "is 4 GiB or larger, more than a configuration can be";

	std::string errno_text() { return strerror(errno); }

	/* the configuration's file, and the directory it was found in when that is checked */
	struct Opened
	{
		Fd          file, dir;
		std::string dir_name;
	};

	/*
	 * The file at 'path', opened without blocking: a FIFO without a
	 * writer must not hold the launcher in open(2). A privileged launcher
	 * opens the directory first and the file in it, not following a link
	 * there, so that the directory it checks is the one that holds the file.
	 */
	bool open_config(std::string const &path, bool privileged, Opened &o, std::string &error)
	{
		int const flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
		if (!privileged) {
			o.file = Fd(open(path.c_str(), flags));
			if (!o.file.valid())
				error = errno_text();
			return o.file.valid();
		}

		std::string name;
		split_last(path, o.dir_name, name);

		o.dir = Fd(open(o.dir_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
		if (!o.dir.valid()) {
			error = errno_text();
			return false;
		}
		o.file = Fd(openat(o.dir.get(), name.empty() ? "." : name.c_str(), flags | O_NOFOLLOW));
		if (!o.file.valid())
			error = errno == ELOOP ? "is a symbolic link, which a privileged ombrel-run does not "
			                         "follow; give the path it points to"
			                       : errno_text();
		return o.file.valid();
	}

	/* what is not a file, a pipe or a terminal is no configuration */
	char const *not_readable(int fd, struct stat const &st)
	{
		if (S_ISDIR(st.st_mode))
			return "is a directory, not a file";
		if (S_ISBLK(st.st_mode))
			return "is a block device, not a file, a pipe or a terminal";
		/* /dev/zero, /dev/urandom and their kind never end; a terminal does */
		if (S_ISCHR(st.st_mode) && !isatty(fd))
			return "is a character device, not a file, a pipe or a terminal";
		if (S_ISSOCK(st.st_mode))
			return "is a socket, not a file, a pipe or a terminal";
		return nullptr;
	}
}


bool read_config(std::string const &path, std::vector<char> &text, std::string &error,
                 bool privileged)
{
	Opened opened;
	if (path != "-" && !open_config(path, privileged, opened, error))
		return false;
	int const fd = path == "-" ? STDIN_FILENO : opened.file.get();

	/* a file's size is known before a byte is read */
	struct stat st;
	if (fstat(fd, &st) != 0) {
		error = errno_text();
		return false;
	}
	if (S_ISREG(st.st_mode) && (unsigned long long)st.st_size >= LIMIT) {
		error = too_large;
		return false;
	}
	if (char const *why = not_readable(fd, st)) {
		error = why;
		return false;
	}
	if (opened.dir.valid() && !trusted_config(opened.dir.get(), opened.dir_name, st, error))
		return false;

	/* opened without blocking, read as usual: a writer that is there is
	 * waited for (a file's reads never wait, whatever the flag says) */
	if (fd != STDIN_FILENO && !S_ISREG(st.st_mode)) {
		int const fl = fcntl(fd, F_GETFL);
		if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
			error = errno_text();
			return false;
		}
	}

	try {
		/* the size and one byte more, for the read that finds the end */
		if (S_ISREG(st.st_mode))
			text.reserve((size_t)st.st_size + 1);

		/* a stream is read up to the limit and refused there */
		switch (read_all(fd, text, LIMIT)) {
		case Read_end::END:
			return true;
		case Read_end::LIMIT:
			text = {};
			error = too_large;
			return false;
		case Read_end::ERROR:
			error = errno_text();
			return false;
		}
		return false;
	}
	catch (std::bad_alloc const &) {
		size_t const read_so_far = text.size();
		text = {};
		error = "out of memory after " + std::to_string(read_so_far) + " bytes";
		return false;
	}
}
