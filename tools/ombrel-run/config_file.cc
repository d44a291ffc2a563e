#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include <ombrel-run/check/element_problem.h>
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

namespace {

	using Ombrel::Xml_node;

	std::string name_of(Xml_node::Tag const &tag)
	{
		return std::string(tag.name().start(), tag.name().len());
	}

	/* the NUL, unclosed quote or end of text at which the search for a first tag stopped */
	Config_problem no_element(char const *text, unsigned long len)
	{
		Xml_node::Token const stop = Xml_node::find_tag(Xml_node::Token(text, len));
		char const *at = stop.start();
		if (at && at < text + len && *at == 0)
			return { at, "a NUL byte ends the text before any XML element" };
		if (at && at < text + len && *at == '"')
			return { at, "the double quote is never closed, and no XML element comes before it" };
		return { text, "the text holds no XML element" };
	}
}


bool check_config(char const *text, unsigned long len, Config_problem &problem)
{
	if (len >= Xml_node::Token::MAX_TEXT_LEN) {
		problem = { nullptr, "the text is 4 GiB or larger" };
		return false;
	}

	Xml_node::Tags const tags(text, len);
	if (tags.valid())
		return true;

	Xml_node::Tag const &start = tags.start_tag;
	char const *const end = text + len;

	if (len == 0)
		problem = { text, "the text is empty" };
	else if (start.kind() == Xml_node::Tag::INVALID)
		problem = no_element(text, len);
	else if (start.kind() == Xml_node::Tag::END)
		problem = { start.token().start(), "the text begins with the end tag </"
		                                   + name_of(start) + ">, not with an element" };
	else {
		Locator locator(text, len);
		Element_problem const p = element_problem(text, start.token().start(), end, locator);
		problem = { p.at, p.message };
	}
	return false;
}
