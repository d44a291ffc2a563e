#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <sys/stat.h>

#include <platform/libc_component.h>

#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/start/component_verdict.h>

namespace {

	bool ends_with(std::string const &s, std::string const &tail)
	{
		return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
	}

	/* the loader's message when vireon.lib.so found no main to bind */
	bool unbound_main(std::string const &loader_error)
	{
		return ends_with(loader_error, ": undefined symbol: main");
	}

	std::string main_not_exported(std::string const &path)
	{
		return "'" + path + "' does not export main, which vireon.lib.so calls: a component's "
		       "main must be exported (vireon_add_component does it)";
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

	/* as a program's libraries are loaded: functions bound at their first
	 * call unless an object asks for eager binding (DF_BIND_NOW, DF_1_NOW,
	 * which the loader honours per object), and in the global scope, ahead
	 * of anything loaded later, so that no later object can take over a
	 * call the component's objects define. Lazy binding reads no file:
	 * what is bound later comes from the objects loaded here. */
	void *handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_GLOBAL);
	if (!handle) {
		/* the files are looked at only then, which spares a start the
		 * lookups: what they tell is told as --check tells it */
		char const *why = dlerror();
		std::string const loader_error = why ? why : "'" + path + "' cannot be loaded";
		if (int const status = component_verdict(path, error))
			return status;
		error = loader_error;
		if (unbound_main(error))
			error = main_not_exported(path) + " (the loader said: " + error + ")";
		else if (program_not_component(error))
			error += std::string("; ") + how_components_are_built;
		return EXIT_NOT_LOADABLE;
	}

	entry = (Component_entry)dlsym(handle, entry_point_symbol);
	if (!entry) {
		if (int const status = component_verdict(path, error))
			return status;
		error = no_entry_point(path);
		return EXIT_NOT_LOADABLE;
	}
	/* bound lazily, vireon.lib.so's call of main would fail only when made */
	if (!dlsym(handle, "main")) {
		error = main_not_exported(path);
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
