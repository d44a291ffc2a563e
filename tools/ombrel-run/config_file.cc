#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include "config_file.h"

namespace {

	/* the reader finds no element in a text this long */
	constexpr unsigned long LIMIT = Ombrel::Xml_node::Token::MAX_TEXT_LEN;

	char const too_large[] = "is 4 GiB or larger, more than a configuration can be";

	struct Closer
	{
		int fd;
		~Closer() { if (fd != STDIN_FILENO) close(fd); }
	};
}


bool read_config(std::string const &path, std::vector<char> &text, std::string &error)
{
	int const fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		error = strerror(errno);
		return false;
	}
	Closer const closer { fd };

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
		static char chunk[1 << 20];
		for (;;) {
			if (text.size() >= LIMIT) {
				text = {};
				error = too_large;
				return false;
			}
			ssize_t const n = read(fd, chunk, std::min(sizeof(chunk), LIMIT - text.size()));
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0) {
				error = strerror(errno);
				return false;
			}
			if (n == 0)
				return true;
			text.insert(text.end(), chunk, chunk + n);
		}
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

	std::string line_of(std::vector<char> const &text, char const *p)
	{
		unsigned long line = 1;
		for (char const *c = text.data(); c < p; c++)
			line += (*c == '\n');
		return "line " + std::to_string(line);
	}

	std::string name_of(Xml_node::Tag const &tag)
	{
		return std::string(tag.name().start(), tag.name().len());
	}

	/*
	 * Why the root element is not well-formed: walks its tags with a stack of
	 * open elements and names the first tag, quote or NUL that breaks it
	 */
	std::string explain_unclosed(std::vector<char> const &text, Xml_node::Tag const &root)
	{
		using Token = Xml_node::Token;
		using Tag   = Xml_node::Tag;

		/* lines are counted only for the message, to keep the walk linear */
		struct Open { std::string name; char const *at; };
		std::vector<Open> open { { name_of(root), root.token().start() } };

		Token t = root.next_token();
		for (;;) {
			t = Xml_node::find_tag(t);
			if (t.len() == 0)
				break;

			Tag const tag(t);
			if (tag.kind() == Tag::START)
				open.push_back({ name_of(tag), t.start() });

			if (tag.kind() == Tag::END) {
				if (name_of(tag) != open.back().name)
					return "the end tag </" + name_of(tag) + "> at " + line_of(text, t.start())
					     + " does not match <" + open.back().name + "> opened at "
					     + line_of(text, open.back().at);
				open.pop_back();
				if (open.empty())
					break;
			}
			t = tag.next_token();
		}

		char const *end = text.data() + text.size();
		if (t.start() && t.start() < end) {
			if (*t.start() == 0)
				return "a NUL byte at " + line_of(text, t.start()) + " ends the text inside <"
				     + open.back().name + "> opened at " + line_of(text, open.back().at);
			if (*t.start() == '"')
				return "the double quote at " + line_of(text, t.start()) + " is never closed";
		}
		return "<" + open.back().name + "> opened at " + line_of(text, open.back().at) + " is not closed";
	}
}


bool check_config(std::vector<char> const &text, std::string &error)
{
	if (text.size() >= Xml_node::Token::MAX_TEXT_LEN) {
		error = "is 4 GiB or larger";
		return false;
	}

	Xml_node::Tags const tags(text.data(), text.size());
	if (tags.valid())
		return true;

	Xml_node::Tag const &start = tags.start_tag;

	switch (start.kind()) {
	case Xml_node::Tag::INVALID:
		error = text.empty() ? "is empty" : "holds no XML element";
		break;
	case Xml_node::Tag::END:
		error = "begins with the end tag </" + name_of(start) + "> at "
		      + line_of(text, start.token().start()) + ", not with an element";
		break;
	default:
		error = "is not a well-formed XML element: " + explain_unclosed(text, start);
	}
	return false;
}
