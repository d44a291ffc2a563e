#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include <ombrel-run/config_file.h>
#include <ombrel-run/fd.h>
#include <ombrel-run/read_all.h>

namespace {

	/* the reader finds no element in a text this long */
	constexpr unsigned long LIMIT = Ombrel::Xml_node::Token::MAX_TEXT_LEN;

	char const too_large[] = "is 4 GiB or larger, more than a configuration can be";
}


bool read_config(std::string const &path, std::vector<char> &text, std::string &error)
{
	int const fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		error = strerror(errno);
		return false;
	}
	Fd const owned(fd != STDIN_FILENO ? fd : -1);

	/* a file's size is known before a byte is read */
	struct stat st;
	if (fstat(fd, &st) != 0) {
		error = strerror(errno);
		return false;
	}
	if (S_ISREG(st.st_mode) && (unsigned long long)st.st_size >= LIMIT) {
		error = too_large;
		return false;
	}

	/* /dev/zero, /dev/urandom and their kind never end; a terminal does */
	if (S_ISCHR(st.st_mode) && !isatty(fd)) {
		error = "is a character device, not a file, a pipe or a terminal";
		return false;
	}

	try {
		if (S_ISREG(st.st_mode))
			text.reserve((size_t)st.st_size);

		/* a stream is read up to the limit and refused there */
		switch (read_all(fd, text, LIMIT)) {
		case Read_end::END:
			return true;
		case Read_end::LIMIT:
			text = {};
			error = too_large;
			return false;
		case Read_end::ERROR:
			error = strerror(errno);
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
