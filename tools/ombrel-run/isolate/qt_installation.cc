#include <string_view>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/mapped_file.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/isolate/qt_installation.h>
#include <ombrel-run/start/shared_objects.h>

namespace {

	/* the library's configured prefix, "qt_prfxpath=PREFIX", in a buffer of this size */
	char const   prefix_marker[] = "qt_prfxpath=";
	size_t const prefix_buffer   = 12 + 256;

	/*
	 * Its paths follow, one NUL-terminated string each, in the order of
	 * QLibraryInfo::LibraryPath from DocumentationPath on
	 */
	enum { libraries_index = 2, plugins_index = 5, qml_index = 6, paths_needed = 7 };

	bool sane(std::string const &path)
	{
		return !path.empty() && !has_control_byte(path) && path.find("..") == std::string::npos;
	}

	/*
	 * A relocatable Qt takes its prefix from where the library lies: the
	 * library's directory without the relative LibrariesPath; a library
	 * that lies elsewhere takes the compiled-in one
	 */
	std::string prefix_of(std::string const &core, std::string const &configured, std::string const &libraries)
	{
		std::string dir, name;
		split_last(core, dir, name);
		std::string const tail = "/" + libraries;
		if (libraries[0] != '/' && dir.size() > tail.size()
		 && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0)
			return dir.substr(0, dir.size() - tail.size());
		return configured;
	}

	std::string under(std::string const &prefix, std::string const &path)
	{
		return lexically_clean(path[0] == '/' ? path : prefix + "/" + path);
	}
}


bool read_qt_installation(std::string const &core, Qt_installation &qt, std::string &error)
{
	error = "--qt-view cannot read Qt's installation paths from '" + visible(core) + "'";
	Mapped_file const file(core, size_t(1) << 30);
	/* string_view's search, a memchr for the first byte, runs through the
	 * library's megabytes three times faster than memmem */
	size_t const start = std::string_view(file.data(), file.size()).find(prefix_marker);
	if (start == std::string_view::npos) {
		error += ": it holds no compiled-in prefix (is it Qt 6's QtCore?)";
		return false;
	}
	std::string const configured = file.text_at(start + sizeof(prefix_marker) - 1);

	/* the relative paths, after the prefix's buffer and its padding */
	std::vector<std::string> paths;
	size_t at = start + prefix_buffer;
	while (at < file.size() && file.data()[at] == 0)
		at++;
	for (; paths.size() < paths_needed && at < file.size(); at += paths.back().size() + 1) {
		paths.push_back(file.text_at(at));
		if (!sane(paths.back()))
			break;
	}
	if (configured.empty() || configured[0] != '/' || !sane(configured) || paths.size() < paths_needed
	 || !sane(paths.back())) {
		error += ": its compiled-in paths are not where QtCore 6 keeps them";
		return false;
	}
	qt.prefix    = lexically_clean(prefix_of(core, configured, paths[libraries_index]));
	qt.libraries = under(qt.prefix, paths[libraries_index]);
	qt.plugins   = under(qt.prefix, paths[plugins_index]);
	qt.qml       = under(qt.prefix, paths[qml_index]);

	/* the time zone directories QTimeZone searches and the files it takes
	 * the zone's name from, which QtCore names itself */
	qt.zoneinfo.clear();
	qt.zone_names.clear();
	for (std::string const &text : file.absolute_paths()) {
		std::string const p = text.back() == '/' ? text.substr(0, text.size() - 1) : text;
		std::string dir, name;
		split_last(p, dir, name);
		if (name == "zoneinfo")
			qt.zoneinfo.push_back(p);
		else if (name == "timezone" || name == "TZ")
			qt.zone_names.push_back(p);
	}
	error.clear();
	return true;
}
