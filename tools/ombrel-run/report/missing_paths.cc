#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/stat.h>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/report/missing_paths.h>

namespace {

	size_t const shown_per_bind = 5;

	std::string parent(std::string const &path)
	{
		size_t const slash = path.rfind('/');
		return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
	}

	bool below(std::string const &path, std::string const &dir)
	{
		return dir == "/" || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0
		                      && path[dir.size()] == '/');
	}

	/* the host's file at 'path', links followed; empty when the host lacks it */
	std::string on_host(std::string const &path)
	{
		char real[PATH_MAX];
		return realpath(path.c_str(), real) ? real : "";
	}

	/* paths that no bind can give: what the isolated root makes itself */
	bool fixed_part(std::string const &path)
	{
		for (char const *dir : { "/proc", "/dev" })
			if (path == dir || below(path, dir))
				return true;
		return false;
	}

	bool is_directory(std::string const &path)
	{
		struct stat st;
		return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
	}

	/* '//' made '/', as the component's join of an empty variable and a name makes it */
	std::string normal(std::string path)
	{
		for (size_t at; (at = path.find("//")) != std::string::npos; )
			path.erase(at, 1);
		return path;
	}

	/* a bind that gives only a directory the component looked at, while
	 * another bind lies below it and makes it exist anyway */
	bool only_above(Missing_bind const &b, std::map<std::string, Missing_bind> const &binds)
	{
		return b.paths.size() == 1 && b.paths[0] == b.source && is_directory(b.source)
		    && std::any_of(binds.begin(), binds.end(),
		                   [&] (auto const &other) { return below(other.first, b.source); });
	}

	/* binds below a directory another bind gives folded into that one */
	std::vector<Missing_bind> folded(std::map<std::string, Missing_bind> const &binds)
	{
		std::vector<Missing_bind> out;
		for (auto const &entry : binds) {
			std::string const &source = entry.first;
			Missing_bind const &b = entry.second;
			if (only_above(b, binds))
				continue;
			auto outer = std::find_if(out.begin(), out.end(), [&] (Missing_bind const &o) {
				return below(source, o.source) && is_directory(o.source); });
			if (outer == out.end()) {
				out.push_back(b);
				continue;
			}
			outer->writable |= b.writable;
			outer->paths.insert(outer->paths.end(), b.paths.begin(), b.paths.end());
		}
		return out;
	}

	void add(std::map<std::string, Missing_bind> &binds, std::string const &source,
	         std::string const &path, bool writable, bool through_links)
	{
		Missing_bind &b = binds.try_emplace(source, Missing_bind { source, false, through_links, {} }).first->second;
		b.writable |= writable;
		if (std::find(b.paths.begin(), b.paths.end(), path) == b.paths.end())
			b.paths.push_back(path);
	}
}


namespace {

	/* the bind that brought 'path' into the view, or none */
	Bind const *bind_of(std::string const &path, std::vector<Bind> const &binds)
	{
		for (Bind const &b : binds)
			if (path == b.dst || below(path, b.dst))
				return &b;
		return nullptr;
	}
}


Missing_paths missing_paths(std::vector<Tried_path> const &tried, std::vector<Bind> const &view_binds)
{
	/* exactly what was tried, at its path; what links lead to, at the target's */
	std::map<std::string, Missing_bind> binds;
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> targets;  /* by directory */
	std::set<std::string> lacking, given;   /* given: the host's files the binds give already */
	for (Bind const &b : view_binds)
		given.insert(on_host(b.src));
	for (Tried_path const &t : tried) {
		std::string const path = normal(t.path);
		if (fixed_part(path))
			continue;
		Bind const *bound = bind_of(path, view_binds);
		std::string const host = on_host(bound ? bound->src + path.substr(bound->dst.size()) : path);
		/* a search that went on to find the same file at another path (the loader's) */
		if (!t.write && given.count(host))
			continue;
		if (t.write)
			add(binds, host.empty() ? parent(path) : path, path, true, false);
		else if (host.empty())
			lacking.insert(path);
		else if (!bound)
			add(binds, path, path, false, false);
		else
			targets[parent(host)].push_back({ host, path });
	}
	/* many links into one directory (fontconfig's conf.d): that directory */
	for (auto const &[dir, links] : targets)
		for (auto const &[host, path] : links)
			add(binds, links.size() >= 3 ? dir : host, path, false, true);

	Missing_paths missing;
	missing.binds = folded(binds);
	missing.host_lacks_too.assign(lacking.begin(), lacking.end());
	return missing;
}


namespace {

	std::string bind_line(Missing_bind const &b)
	{
		std::string const src = visible(b.source);
		return (b.writable ? "--bind " : "--ro-bind ") + src + ":" + src;
	}
}


std::string missing_paths_text(Missing_paths const &missing)
{
	size_t tried = 0;
	for (Missing_bind const &b : missing.binds)
		tried += b.paths.size();
	std::string t;
	if (!missing.binds.empty()) {
		t += "ombrel-run: the component tried to reach " + std::to_string(tried)
		   + " paths its view lacks; the binds that would give them:\n";
		for (Missing_bind const &b : missing.binds) {
			t += "  " + bind_line(b) + (b.through_links ? "  (the target of links)" : "") + "\n";
			for (size_t i = 0; i < b.paths.size() && i < shown_per_bind; i++)
				t += "      " + visible(b.paths[i]) + "\n";
			if (b.paths.size() > shown_per_bind)
				t += "      ... and " + std::to_string(b.paths.size() - shown_per_bind) + " more\n";
		}
	}
	std::map<std::string, size_t> lacking;
	for (std::string const &p : missing.host_lacks_too)
		lacking[parent(p)]++;
	if (!lacking.empty()) {
		t += "ombrel-run: and " + std::to_string(missing.host_lacks_too.size()) + " paths the host "
		     "lacks too (a plain start does not find them either), by directory:\n";
		for (auto const &[dir, count] : lacking)
			t += "  " + visible(dir) + " (" + std::to_string(count) + ")\n";
	}
	if (t.empty())
		t = "ombrel-run: the component tried to reach no path that its view lacks\n";
	return t;
}


nlohmann::json missing_paths_json(Missing_paths const &missing)
{
	nlohmann::json binds = nlohmann::json::array(), lacking = nlohmann::json::array();
	for (Missing_bind const &b : missing.binds) {
		nlohmann::json paths = nlohmann::json::array();
		for (std::string const &p : b.paths)
			paths.push_back(visible(p));
		binds.push_back({ { "bind", bind_line(b) }, { "source", visible(b.source) },
		                  { "writable", b.writable }, { "through_links", b.through_links },
		                  { "paths", paths } });
	}
	for (std::string const &p : missing.host_lacks_too)
		lacking.push_back(visible(p));
	return { { "missing_paths", binds }, { "missing_paths_the_host_lacks_too", lacking } };
}
