#pragma once

/*
 * What --check --isolate says the component sees, and what the loader
 * lists for the same file: the view's shared objects must be the
 * loader's, whichever way the component is named.
 */

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <support/process.h>

/* the lines of the report after "what the component sees under --isolate:" */
inline std::string isolated_view_of(std::string const &report)
{
	std::string const title = "what the component sees under --isolate:\n";
	size_t const start = report.find(title);
	if (start == std::string::npos)
		return "";
	std::string view;
	std::istringstream lines(report.substr(start + title.size()));
	for (std::string line; std::getline(lines, line) && line.compare(0, 2, "  ") == 0; )
		view += line + "\n";
	return view;
}

/* the paths the view shows as shared objects, whoever adds them */
inline std::set<std::string> view_shared_objects(std::string const &view)
{
	std::set<std::string> paths;
	std::istringstream lines(view);
	for (std::string line; std::getline(lines, line); ) {
		size_t const end = line.find(": read-only, a shared object the component starts with");
		if (end != std::string::npos)
			paths.insert(line.substr(2, end - 2));
	}
	return paths;
}

/* the objects the loader maps for 'file' (ldd, which runs the loader on it), 'file' among them */
inline std::set<std::string> loader_objects(std::string const &file)
{
	std::set<std::string> paths { std::filesystem::path(file).lexically_normal().string() };
	std::istringstream lines(run_process({ "/usr/bin/env", "-i", "/usr/bin/ldd", file }).out);
	for (std::string line; std::getline(lines, line); ) {
		size_t const arrow = line.find(" => ");
		size_t const from = arrow == std::string::npos ? line.find('/') : arrow + 4;
		size_t const to = line.rfind(" (0x");
		if (from != std::string::npos && to != std::string::npos && from < to && line[from] == '/')
			paths.insert(std::filesystem::path(line.substr(from, to - from)).lexically_normal().string());
	}
	return paths;
}
