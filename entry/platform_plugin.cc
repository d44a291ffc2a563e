#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#include <entry/startup.h>

void offer_env_to_platform_plugin(Libc::Env &env)
{
	static char const path[]   = "/qt/plugins/platforms/libqombrel.lib.so";
	static char const symbol[] = "initialize_qpa_plugin";
	/* the framework's own line, byte for byte: what watches the log matches it whole */
	static char const error[]  = "Could not find 'initialize_qpa_plugin' \t\t\t"
	                             "                 function in QPA plugin\n";
	static_assert(sizeof(error) - 1 == 82);

	if (access(path, F_OK) != 0)
		return;

	/* a plug-in that does not load is no plug-in, silently */
	void *handle = dlopen(path, RTLD_LAZY);
	if (!handle)
		return;

	using Initialize = void (*)(Libc::Env &);
	auto initialize = (Initialize)dlsym(handle, symbol);

	if (!initialize) {
		fwrite(error, 1, sizeof(error) - 1, stderr);
		dlclose(handle);
		exit(1);
	}

	/* the plug-in stays loaded for the life of the component */
	initialize(env);
}
