#include <algorithm>

#include <ombrel-run/files/paths.h>

std::vector<std::string> path_components(std::string_view path)
{
	std::vector<std::string> parts;
	for (size_t at = 0; at <= path.size(); ) {
		size_t const end = std::min(path.find('/', at), path.size());
		std::string_view const part = path.substr(at, end - at);
		if (!part.empty() && part != ".")
			parts.emplace_back(part);
		at = end + 1;
	}
	return parts;
}


std::string joined_path(std::vector<std::string> const &components)
{
	std::string out;
	for (std::string const &part : components)
		out += "/" + part;
	return out.empty() ? "/" : out;
}


bool is_below(std::string_view path, std::string_view dir)
{
	size_t const prefix = dir == "/" ? 1 : dir.size() + 1;
	return path.size() > prefix && path.substr(0, dir.size()) == dir && path[prefix - 1] == '/';
}


void split_last(std::string const &path, std::string &dir, std::string &name)
{
	size_t const slash = path.rfind('/');
	name = slash == std::string::npos ? path : path.substr(slash + 1);
	dir  = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
