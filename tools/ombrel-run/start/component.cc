#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <sys/stat.h>

#include <platform/libc_component.h>

#include <ombrel-run/start/component.h>

namespace {

	/* the mangled name of Libc::Component::construct(Libc::Env&) */
	char const entry_symbol[] = "_ZN4Libc9Component9constructERNS_3EnvE";

	bool ends_with(std::string const &s, std::string const &tail)
	{
		return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
	}

	/* the loader's message when vireon.lib.so found no main to bind */
	bool unbound_main(std::string const &loader_error)
	{
		return ends_with(loader_error, ": undefined symbol: main");
	}

	/* the loader's message for a program, position-independent or not */
	bool program_not_component(std::string const &loader_error)
	{
		return ends_with(loader_error, "cannot dynamically load position-independent executable")
		    || ends_with(loader_error, "cannot dynamically load executable");
	}

	std::string current_exception_name()
	{
		std::type_info *type = abi::__cxa_current_exception_type();
		if (!type)
			return "unknown type";

		int status = 0;
		char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
		std::string const result = (status == 0 && name) ? name : type->name();
		free(name);
		return result;
	}
}


int find_component(std::string const &path, struct stat &st, std::string &error)
{
	if (stat(path.c_str(), &st) != 0) {
		error = "'" + path + "': " + strerror(errno);
		return errno == ENOENT || errno == ENOTDIR ? EXIT_NOT_FOUND : EXIT_NOT_LOADABLE;
	}
	if (S_ISDIR(st.st_mode)) {
		error = "'" + path + "' is a directory, not a component";
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}


int load_component(std::string const &path, Component_entry &entry, std::string &error)
{
	/* a name without a slash is a file here, not a library to search for */
	std::string const file = path.find('/') == std::string::npos ? "./" + path : path;

	void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		/* what is missing or a directory is said as a start says it; the
		 * file is looked at only then, which spares a start a lookup */
		char const *why = dlerror();
		std::string const loader_error = why ? why : "'" + path + "' cannot be loaded";
		struct stat st;
		if (int const status = find_component(path, st, error))
			return status;
		error = loader_error;
		if (unbound_main(error))
			error = "'" + path + "' does not export main, which vireon.lib.so calls: a component's "
			        "main must be exported (vireon_add_component does it; the loader said: " + error + ")";
		else if (program_not_component(error))
			error += "; a component is a shared object, not a program: build it with "
			         "vireon_add_component(NAME SOURCES ...) in CMake, or with "
			         "c++ -shared -fPIC ... $(pkg-config --cflags --libs vireon)";
		return EXIT_NOT_LOADABLE;
	}

	entry = (Component_entry)dlsym(handle, entry_symbol);
	if (!entry) {
		error = "'" + path + "' has no entry point Libc::Component::construct(Libc::Env&): "
		        "vireon.lib.so, which holds it, is not among the libraries it needs: a link "
		        "with --as-needed (the default of some distributions) drops vireon.lib.so, "
		        "which nothing in a component calls. Link vireon::vireon or use "
		        "vireon_add_component in CMake, or give -Wl,--no-as-needed before "
		        "-l:vireon.lib.so (as pkg-config --libs vireon does)";
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}


int run_component(Component_entry entry, Libc::Env &env, std::string &error)
{
	try {
		entry(env);
	}
	catch (std::exception const &e) {
		error = "an exception left the component's entry point: "
		      + current_exception_name() + ": " + e.what();
		return EXIT_LAUNCHER_FAILED;
	}
	catch (...) {
		error = "an exception left the component's entry point: " + current_exception_name();
		return EXIT_LAUNCHER_FAILED;
	}
	return 0;
}
