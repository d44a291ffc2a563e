#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include "config_file.h"

bool read_config(std::string const &path, std::vector<char> &text, std::string &error)
{
	bool const from_stdin = (path == "-");
	int  const fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);

	if (fd < 0) {
		error = strerror(errno);
		return false;
	}

	char chunk[65536];
	for (;;) {
		ssize_t const n = read(fd, chunk, sizeof(chunk));
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			error = strerror(errno);
			break;
		}
		if (n == 0)
			break;
		text.insert(text.end(), chunk, chunk + n);
	}

	if (!from_stdin)
		close(fd);
	return error.empty();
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
		error = "is not a well-formed XML element: <" + name_of(start) + "> at "
		      + line_of(text, start.token().start())
		      + " has no matching end tag </" + name_of(start) + ">"
		      + " (check the nesting of the elements inside it, unclosed"
		        " quotes and NUL bytes)";
	}
	return false;
}
