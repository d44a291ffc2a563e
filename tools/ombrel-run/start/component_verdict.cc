#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/start/shared_objects.h>
#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/start/component_verdict.h>
#include <ombrel-run/start/launcher_environment.h>

namespace {

	/* the directory the loader takes for $ORIGIN of the object at 'path' */
	std::string origin(std::string const &path)
	{
		char cwd[PATH_MAX];
		std::string const absolute = path[0] == '/' || !getcwd(cwd, sizeof(cwd))
		                           ? path : std::string(cwd) + "/" + path;
		return lexically_clean(absolute.substr(0, absolute.rfind('/')));
	}

	/* where the loader looked for 'u', in its order */
	std::string searched(Unfound_library const &u)
	{
		if (u.name.find('/') != std::string::npos)
			return "a name with a slash is opened as that path, from the working directory when relative";
		std::string own;
		if (!u.search.empty()) {
			own = std::string(u.search_is_rpath ? "the RPATH '" : "the RUNPATH '") + visible(u.search)
			    + "' of '" + visible(u.needed_by) + "'";
			if (u.search.find("$ORIGIN") != std::string::npos || u.search.find("${ORIGIN}") != std::string::npos)
				own += " ($ORIGIN: '" + visible(origin(u.needed_by)) + "')";
			own += ", ";
		}
		std::string const &library_path = loader_library_path();
		std::string const variable = library_path.empty() ? "" : "LD_LIBRARY_PATH '" + visible(library_path) + "', ";
		return (u.search_is_rpath ? own + variable : variable + own)
		     + "the loader's cache and the system's library directories";
	}

	std::string not_found(std::string const &path, Unfound_library const &u)
	{
		std::string const through = u.needed_by == path ? "" : " (through '" + visible(u.needed_by) + "')";
		return "'" + path + "' needs " + visible(u.name) + through + ", which is not found (searched: "
		     + searched(u) + "): install it, or give its directory in the RUNPATH of '"
		     + visible(u.needed_by) + "' or in LD_LIBRARY_PATH";
	}

	/* whether the object at 'path' defines and exports the entry point */
	Export exports_entry_point(std::string const &path)
	{
		Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
		struct stat st;
		Elf_header h;
		if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !read_elf_header(fd.get(), h))
			return Export::UNKNOWN;
		return exported_symbol(fd.get(), st.st_size, h, entry_point_symbol);
	}

	/*
	 * Whether the component or a library it needs has the entry point,
	 * which dlsym would find there. The answer is the same in any order
	 * (one that defines it, else one that cannot tell, else none), so
	 * vireon.lib.so, which holds it, is asked first: the Qt libraries a
	 * component needs before it have tables of a megabyte to read.
	 */
	Export entry_point_in(std::string const &file, std::vector<std::string> objects)
	{
		std::stable_partition(objects.begin(), objects.end(), [] (std::string const &o) {
			return o.size() >= 14 && o.compare(o.size() - 14, 14, "/vireon.lib.so") == 0; });
		Export found = exports_entry_point(file);
		for (size_t i = 0; i < objects.size() && found != Export::DEFINED; i++)
			if (Export const in = exports_entry_point(objects[i]); in != Export::MISSING)
				found = in;
		return found;
	}
}


int component_verdict(std::string const &path, std::string &error)
{
	if (int const status = check_component_file(path, error))
		return status;

	/* a name without a slash is a file here, for the loader too */
	std::string const file = path.find('/') == std::string::npos ? "./" + path : path;
	Library_lookup lookup;
	if (!look_up_libraries(file, loader_library_path(), lookup, error)) {
		error = "'" + path + "' cannot be loaded safely: " + error;
		return EXIT_NOT_LOADABLE;
	}
	if (!lookup.unfound.empty()) {
		Unfound_library u = lookup.unfound.front();
		if (u.needed_by == file)
			u.needed_by = path;
		error = not_found(path, u);
		return EXIT_NOT_LOADABLE;
	}
	if (lookup.complete && entry_point_in(file, lookup.objects) == Export::MISSING) {
		error = no_entry_point(path);
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}


std::string no_entry_point(std::string const &path)
{
	return "'" + path + "' has no entry point Libc::Component::construct(Libc::Env&): "
	       "vireon.lib.so, which holds it, is not among the libraries it needs: a link "
	       "with --as-needed (the default of some distributions) drops vireon.lib.so, "
	       "which nothing in a component calls. Link vireon::vireon or use "
	       "vireon_add_component in CMake, or give -Wl,--no-as-needed before "
	       "-l:vireon.lib.so (as pkg-config --libs vireon does)";
}
