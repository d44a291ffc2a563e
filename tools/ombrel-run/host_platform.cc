#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include <ombrel-run/host_platform.h>

#ifndef OMBREL_PLATFORM_LIBRARY
#error "OMBREL_PLATFORM_LIBRARY names the platform library relative to the launcher's directory"
#endif

namespace {

	/* the mangled name of Ombrel::Host::log_to(int) */
	char const log_to_symbol[] = "_ZN6Ombrel4Host6log_toEi";

	void *platform = nullptr;
}


bool host_platform_path(std::string &path, std::string &error)
{
	/*
	 * The launcher's own path as the kernel reports it, which the loader
	 * takes for $ORIGIN too: neither the current directory nor the
	 * environment has a say. (A "$ORIGIN" handed to dlopen itself would be
	 * the caller's, a sanitizer's runtime where dlopen is intercepted.)
	 */
	char exe[PATH_MAX];
	ssize_t const len = readlink("/proc/self/exe", exe, sizeof(exe));
	if (len <= 0 || (size_t)len == sizeof(exe)) {
		error = std::string("cannot load the host platform: the launcher's own path is unknown: "
		                    "/proc/self/exe: ") + (len < 0 ? strerror(errno) : "too long");
		return false;
	}
	std::string const launcher(exe, (size_t)len);
	path = launcher.substr(0, launcher.rfind('/') + 1) + OMBREL_PLATFORM_LIBRARY;
	return true;
}


bool load_host_platform(std::string &error)
{
	if (platform)
		return true;

	std::string path;
	if (!host_platform_path(path, error))
		return false;

	/* global and lazily bound, as a library the launcher was linked against
	 * would be, so that code that does not link the platform itself still
	 * binds to it */
	platform = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
	if (!platform) {
		char const *why = dlerror();
		error = "cannot load the host platform: " + (why ? std::string(why) : path);
		return false;
	}
	return true;
}


void host_platform_log_to(int fd)
{
	using Log_to = void (*)(int);
	if (auto log_to = (Log_to)dlsym(platform, log_to_symbol))
		log_to(fd);
}
