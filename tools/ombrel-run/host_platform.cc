#include <dlfcn.h>

#include "host_platform.h"

#ifndef OMBREL_PLATFORM_LIBRARY
#error "OMBREL_PLATFORM_LIBRARY names the platform library relative to the launcher"
#endif

namespace {

	/* the mangled name of Ombrel::Host::log_to(int) */
	char const log_to_symbol[] = "_ZN6Ombrel4Host6log_toEi";

	/*
	 * $ORIGIN is the launcher's directory, as the kernel reports it: the
	 * loader opens this one file, and neither the current directory nor
	 * the environment has a say. Global, as a library the launcher was
	 * linked against would be, so that code that does not link the
	 * platform itself still binds to it.
	 */
	void *platform()
	{
		static void *const handle = dlopen(OMBREL_PLATFORM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
		return handle;
	}
}


bool load_host_platform(std::string &error)
{
	if (platform())
		return true;
	char const *why = dlerror();
	error = std::string("cannot load the host platform: ") + (why ? why : OMBREL_PLATFORM_LIBRARY);
	return false;
}


void host_platform_log_to(int fd)
{
	using Log_to = void (*)(int);
	if (auto log_to = (Log_to)dlsym(platform(), log_to_symbol))
		log_to(fd);
}
