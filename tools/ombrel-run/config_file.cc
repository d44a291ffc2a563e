#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <xml/xml_node.h>

#include "check/element_problem.h"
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
