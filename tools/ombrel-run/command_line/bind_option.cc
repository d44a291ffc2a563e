#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

#include <ombrel-run/command_line/bind_option.h>
#include <ombrel-run/files/paths.h>

namespace {

	/* 'path' of clean components, or empty when it holds '..' */
	std::string normalised(std::string const &path)
	{
		std::vector<std::string> const parts = path_components(path);
		if (std::find(parts.begin(), parts.end(), "..") != parts.end())
			return "";
		return joined_path(parts);
	}
}


bool parse_bind(std::string const &option, std::string const &arg, bool read_only,
                Bind &bind, std::string &error)
{
	std::string const quoted = option + " '" + arg + "'";

	size_t const colon = arg.find(':');
	if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size()) {
		error = quoted + ": expected SRC:DST";
		return false;
	}

	std::string src = arg.substr(0, colon);
	std::string const dst = arg.substr(colon + 1);
	if (dst[0] != '/') {
		error = quoted + ": DST '" + dst + "' is not an absolute path";
		return false;
	}
	bind.dst = normalised(dst);
	if (bind.dst.empty()) {
		error = quoted + ": DST '" + dst + "' must not contain '..'";
		return false;
	}
	if (bind.dst == "/") {
		error = quoted + ": DST must not be '/'";
		return false;
	}

	/* setting up the namespace changes the working directory */
	if (src[0] != '/') {
		char cwd[PATH_MAX];
		if (!getcwd(cwd, sizeof(cwd))) {
			error = quoted + ": cannot make SRC absolute: " + strerror(errno);
			return false;
		}
		src = std::string(cwd) + (cwd[1] ? "/" : "") + src;
	}
	bind.src       = src;
	bind.read_only = read_only;
	return true;
}


void add_bind(std::vector<Bind> &binds, Bind const &bind, std::string &error)
{
	for (Bind const &b : binds) {
		if (b.dst == bind.dst) {
			error = "destination '" + bind.dst + "' given to two binds";
			return;
		}
		/* a bind below a bind shows on top of it; one above would hide it */
		if (is_below(b.dst, bind.dst)) {
			error = "destination '" + bind.dst + "' lies above the destination '" + b.dst
			      + "' of an earlier bind: the second would hide the first; give the bind "
			        "above first, or, under --isolate, where binds do not nest, bind each "
			        "directory at a place of its own";
			return;
		}
	}
	binds.push_back(bind);
}
