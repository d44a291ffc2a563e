#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/mapped_file.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/isolate/later_libraries.h>
#include <ombrel-run/isolate/isolated_view.h>
#include <ombrel-run/isolate/qt_installation.h>
#include <ombrel-run/isolate/qt_view.h>
#include <ombrel-run/start/shared_objects.h>

namespace fs = std::filesystem;

namespace {

	/* fontconfig's configuration directory, as the library is built by default */
	char const fontconfig_dir[] = "/etc/fonts";

	bool ends_with(std::string const &text, std::string const &tail)
	{
		return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
	}

	bool named(std::string const &path, std::string const &start)
	{
		return path.compare(path.rfind('/') + 1, start.size(), start) == 0;
	}

	/* the first of 'objects' whose file name starts with 'start', or empty */
	std::string object_named(std::vector<std::string> const &objects, std::string const &start)
	{
		for (std::string const &o : objects)
			if (named(o, start))
				return o;
		return "";
	}

	bool exists(std::string const &path)
	{
		std::error_code e;
		return fs::exists(path, e);
	}

	/*
	 * 'path' when it exists, cleaned, once; never one that --check could
	 * not show on a line. The file system is asked only of a path not met
	 * yet: the objects' directories and the fonts' repeat a few paths
	 * dozens of times.
	 */
	void add(std::vector<std::string> &paths, std::string const &path)
	{
		std::string const clean = lexically_clean(path);
		if (!has_control_byte(clean) && std::find(paths.begin(), paths.end(), clean) == paths.end()
		 && exists(clean))
			paths.push_back(clean);
	}

	/* the absolute <dir> and <cachedir> of fonts.conf, and the directories its conf.d links into */
	void add_fontconfig(std::vector<std::string> &paths)
	{
		std::string const conf = fontconfig_dir;
		add(paths, conf);
		std::ifstream in(conf + "/fonts.conf");
		std::string const text((std::istreambuf_iterator<char>(in)), {});
		for (std::string const tag : { "dir", "cachedir" }) {
			std::string const open = "<" + tag + ">/", close = "</" + tag + ">";
			for (size_t at = 0; (at = text.find(open, at)) != std::string::npos; ) {
				size_t const end = text.find(close, at);
				if (end == std::string::npos)
					break;
				add(paths, text.substr(at + open.size() - 1, end - at - open.size() + 1));
				at = end;
			}
		}
		std::error_code e;
		for (fs::directory_iterator it(conf + "/conf.d", e), end; !e && it != end; it.increment(e)) {
			fs::path const target = fs::read_symlink(it->path(), e);
			if (e) {
				e.clear();
				continue;
			}
			std::string const file = target.is_absolute() ? target.string()
			                                              : conf + "/conf.d/" + target.string();
			add(paths, lexically_clean(file.substr(0, file.rfind('/'))));
		}
	}

	/* the absolute paths in the object's data that end with one of 'tails' */
	void add_named_in(std::string const &object, std::vector<std::string> const &tails,
	                  std::vector<std::string> &paths)
	{
		if (object.empty())
			return;
		Mapped_file const file(object, size_t(1) << 30);
		for (std::string const &p : file.absolute_paths())
			for (std::string const &tail : tails)
				if (ends_with(p, tail))
					add(paths, p);
	}

	/*
	 * What the C library reads of the system: its compiled-in directory of
	 * locales, the alias file in its directory of messages, and the local
	 * time zone's file
	 */
	void add_c_library_data(std::string const &libc, std::vector<std::string> &paths)
	{
		if (libc.empty())
			return;
		Mapped_file const file(libc, size_t(1) << 30);
		std::vector<std::string> const strings = file.absolute_paths();
		bool const reads_aliases = std::find(strings.begin(), strings.end(), "/locale.alias") != strings.end();
		for (std::string const &p : strings) {
			if (ends_with(p, "/lib/locale") || ends_with(p, "/localtime"))
				add(paths, p);
			if (reads_aliases && ends_with(p, "/share/locale"))
				add(paths, p + "/locale.alias");
		}
	}

	/* each path once, none below another */
	std::vector<std::string> outermost(std::vector<std::string> paths)
	{
		std::sort(paths.begin(), paths.end());
		std::vector<std::string> kept;
		for (std::string const &p : paths)
			if (kept.empty() || !(p == kept.back() || is_below(p, kept.back())))
				kept.push_back(p);
		return kept;
	}

	/*
	 * Whether a Qt library of 'present' could load the plug-in: a plug-in
	 * links the Qt library that loads it, so one that needs Qt libraries
	 * besides QtCore needs one of them to be there; one that needs QtCore
	 * alone may be loaded by any
	 */
	bool loadable(std::string const &plugin, std::vector<std::string> const &present)
	{
		Elf_needs needs;
		if (!shared_object_needs(plugin, needs))
			return false;
		bool needs_more_of_qt = false;
		for (std::string const &name : needs.needed) {
			if (name.compare(0, 6, "libQt6") != 0 || name.compare(0, 13, "libQt6Core.so") == 0)
				continue;
			needs_more_of_qt = true;
			if (!object_named(present, name).empty())
				return true;
		}
		return !needs_more_of_qt;
	}

	/* the libraries of the plug-ins that the objects, or those plug-ins' libraries, could load */
	std::vector<std::string> loadable_plugins_libraries(std::vector<std::string> waiting,
	                                                    std::vector<std::string> const &objects,
	                                                    std::vector<std::string> const &directories)
	{
		std::vector<std::string> present = objects, libraries;
		std::set<std::string> present_names;
		for (std::string const &o : objects)
			present_names.insert(file_name(o));
		for (bool grew = true; grew; ) {
			grew = false;
			for (size_t i = 0; i < waiting.size(); )
				if (loadable(waiting[i], present)) {
					std::vector<std::string> const more = later_libraries({ waiting[i] }, present_names, directories);
					present.insert(present.end(), more.begin(), more.end());
					for (std::string const &m : more)
						present_names.insert(file_name(m));
					libraries.insert(libraries.end(), more.begin(), more.end());
					waiting.erase(waiting.begin() + (long)i);
					grew = true;
				} else
					i++;
		}
		return libraries;
	}

	std::vector<std::string> directories_of(std::vector<std::string> const &objects, std::string const &more)
	{
		std::vector<std::string> dirs;
		for (std::string const &o : objects)
			add(dirs, o.substr(0, o.rfind('/')));
		add(dirs, more);
		return dirs;
	}
}


bool qt_view(std::vector<std::string> const &objects, Qt_view &view, std::string &error)
{
	std::string const core = object_named(objects, "libQt6Core.so");
	if (core.empty()) {
		error = "--qt-view: the component links no Qt 6 (libQt6Core is not among the shared "
		        "objects it starts with)";
		return false;
	}
	Qt_installation qt;
	if (!read_qt_installation(core, qt, error))
		return false;

	/* QML's plug-ins only where QtQml is there to load them */
	std::vector<std::string> paths, plugins = shared_objects_under(qt.plugins);
	add(paths, qt.plugins);
	if (!object_named(objects, "libQt6Qml.so").empty()) {
		add(paths, qt.qml);
		std::vector<std::string> const qml = shared_objects_under(qt.qml);
		plugins.insert(plugins.end(), qml.begin(), qml.end());
	}
	view.libraries = loadable_plugins_libraries(plugins, objects, directories_of(objects, qt.libraries));

	std::vector<std::string> all = objects;
	all.insert(all.end(), view.libraries.begin(), view.libraries.end());
	if (!object_named(all, "libfontconfig.so").empty())
		add_fontconfig(paths);
	add_named_in(object_named(all, "libxkbcommon.so"), { "/xkb", "/X11/locale" }, paths);
	add_c_library_data(object_named(all, "libc.so"), paths);
	for (std::string const &p : qt.zoneinfo)
		add(paths, p);
	for (std::string const &p : qt.zone_names)
		add(paths, p);

	view.binds.clear();
	for (std::string const &p : outermost(paths))
		view.binds.push_back({ p, p, true });
	return true;
}


bool add_qt_view(std::vector<View_bind> &objects, std::vector<Bind> &binds,
                 std::vector<std::string> &added, std::string &error)
{
	std::vector<std::string> paths;
	for (View_bind const &o : objects)
		paths.push_back(o.dst);
	Qt_view view;
	if (!qt_view(paths, view, error))
		return false;
	auto given = [&] (std::string const &path) {
		for (Bind const &b : binds)
			if (path == b.dst || is_below(path, b.dst))
				return true;
		return false;
	};
	for (std::string const &library : view.libraries)
		if (!given(library)) {
			objects.push_back({ library, library, true, true });
			added.push_back(library);
		}
	for (Bind const &b : view.binds)
		if (!given(b.dst)) {
			binds.push_back(b);
			added.push_back(b.dst);
		}
	return true;
}
