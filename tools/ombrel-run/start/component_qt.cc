#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <link.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ombrel-run/check/qt_variables.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/start/shared_objects.h>
#include <ombrel-run/start/component_qt.h>

namespace {

	/*
	 * The "Keys" of a plug-in's metadata, which Qt 6 keeps as CBOR in a
	 * note near the file's beginning: "Keys" then an array of short
	 * texts, as {"Keys": ["xcb"]}
	 */
	std::vector<std::string> metadata_keys(std::string_view head)
	{
		std::vector<std::string> keys;
		size_t const at = head.find("\x64Keys");
		if (at == std::string_view::npos || at + 6 >= head.size())
			return keys;
		size_t p = at + 5;
		unsigned const items = (unsigned char)head[p++] - 0x80u;
		for (unsigned i = 0; i < items && items < 24 && p < head.size(); i++) {
			unsigned const len = (unsigned char)head[p++] - 0x60u;
			if (len >= 24 || p + len > head.size())
				break;
			keys.emplace_back(head.substr(p, len));
			p += len;
		}
		return keys;
	}

	/* a plug-in file "libqNAME.so": its keys, or NAME when it shows none */
	void add_platforms(int dir, char const *name, std::vector<std::string> &platforms)
	{
		std::string_view const n = name;
		if (!n.starts_with("libq") || !n.ends_with(".so"))
			return;
		struct stat st;
		if (fstatat(dir, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
			return;
		Fd const fd(openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
		char head[8192];
		ssize_t const got = fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)
		                  ? -1 : pread(fd.get(), head, sizeof head, 0);
		std::vector<std::string> keys = metadata_keys(std::string_view(head, got > 0 ? (size_t)got : 0));
		if (keys.empty())
			keys.emplace_back(n.substr(4, n.size() - 7));
		for (std::string &k : keys)
			platforms.push_back(std::move(k));
	}

	/* the platforms of the plug-ins of the directory 'path', if it is one */
	void read_platforms(std::string const &path, std::vector<std::string> &platforms)
	{
		int const fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return;
		DIR *const dir = fdopendir(fd);
		if (!dir) {
			close(fd);
			return;
		}
		while (dirent const *e = readdir(dir))
			add_platforms(fd, e->d_name, platforms);
		closedir(dir);
	}

	bool is_directory(std::string const &path)
	{
		return Fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)).valid();
	}

	/*
	 * A platform of 'asked' whose plug-in one of 'dirs' holds under the
	 * name Qt gives its own, libqNAME.so, with NAME among its keys, in
	 * 'platforms': then no other plug-in can change what is told, and a
	 * start reads one file in place of them all
	 */
	bool asked_platform_found(std::vector<std::string> const &dirs, std::string_view asked,
	                          std::vector<std::string> &platforms)
	{
		bool found = false;
		for_each_qt_platform(asked, [&] (std::string_view name) {
			/* a name is never a path here */
			if (found || name.find('/') != std::string_view::npos)
				return;
			std::string const file = "libq" + std::string(name) + ".so";
			for (std::string const &dir : dirs) {
				Fd const fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
				std::vector<std::string> keys;
				if (fd.valid())
					add_platforms(fd.get(), file.c_str(), keys);
				if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
					platforms = keys;
					found = true;
					return;
				}
			}
		});
		return found;
	}

	std::string_view value_of(C_string_list const &environ, std::string_view key)
	{
		for (size_t i = 0; i < environ.size(); i++)
			if (environ[i].size() > key.size() && environ[i].starts_with(key) && environ[i][key.size()] == '=')
				return environ[i].substr(key.size() + 1);
		return { };
	}

	/* Qt's own platform plug-ins' directory, 'own' (if any), and those the
	 * environment makes Qt look in first */
	std::vector<std::string> platform_dirs(std::string const &own, C_string_list const &environ)
	{
		std::vector<std::string> dirs;
		if (!own.empty())
			dirs.push_back(own);
		if (std::string_view const given = value_of(environ, "QT_QPA_PLATFORM_PLUGIN_PATH"); !given.empty())
			dirs.emplace_back(given);
		std::string_view paths = value_of(environ, "QT_PLUGIN_PATH");
		while (!paths.empty()) {
			std::string_view const one = paths.substr(0, paths.find(':'));
			if (!one.empty())
				dirs.push_back(std::string(one) + "/platforms");
			paths.remove_prefix(std::min(paths.size(), one.size() + 1));
		}
		return dirs;
	}
}


Qt_component component_qt(std::vector<std::string> const &objects, C_string_list const &environ)
{
	Qt_component qt;
	std::string lib_dir, series;
	for (std::string const &object : objects) {
		std::string dir, name;
		split_last(object, dir, name);
		for (char const *s : { "6", "5" })
			if (name.starts_with(std::string("libQt") + s + "Gui.so")) {
				qt.gui = name;
				lib_dir = dir;
				series = s;
			}
	}
	if (qt.gui.empty())
		return qt;
	/* where distributions put them, then where Qt's own installer does */
	for (std::string const &dir : { lib_dir + "/qt" + series + "/plugins/platforms", lib_dir + "/../plugins/platforms" })
		if (is_directory(dir)) {
			qt.platforms_dir = dir;
			break;
		}
	/* the platforms matter only to a platform asked for */
	std::string_view const asked = value_of(environ, "QT_QPA_PLATFORM");
	if (asked.empty())
		return qt;

	std::vector<std::string> const dirs = platform_dirs(qt.platforms_dir, environ);
	if (asked_platform_found(dirs, asked, qt.platforms))
		return qt;
	for (std::string const &dir : dirs)
		read_platforms(dir, qt.platforms);
	std::sort(qt.platforms.begin(), qt.platforms.end());
	qt.platforms.erase(std::unique(qt.platforms.begin(), qt.platforms.end()), qt.platforms.end());
	return qt;
}


Qt_component component_file_qt(std::string const &path, C_string_list const &environ)
{
	char cwd[4096];
	std::string const file = !path.empty() && path[0] == '/' ? path
	                       : getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : "";
	std::vector<std::string> objects;
	std::string ignored;  /* a start says what cannot be loaded */
	if (file.empty() || !needed_objects(lexically_clean(file), objects, ignored))
		return { };
	return component_qt(objects, environ);
}


Qt_component loaded_component_qt(C_string_list const &environ)
{
	/* the loader's own list, walked without allocating: nothing may throw through it */
	char const *gui = nullptr;
	dl_iterate_phdr([] (dl_phdr_info *info, size_t, void *found) {
		char const *const qt = info->dlpi_name ? strstr(info->dlpi_name, "/libQt") : nullptr;
		if (!qt || (strncmp(qt + 6, "6Gui.so", 7) && strncmp(qt + 6, "5Gui.so", 7)) || strchr(qt + 1, '/'))
			return 0;
		*(char const **)found = info->dlpi_name;
		return 1; }, &gui);
	return gui ? component_qt({ gui }, environ) : Qt_component { };
}
