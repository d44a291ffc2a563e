/*
 * Test platform plug-in with its initialiser: reports on standard error
 * what it sees of the start-up at the moment it is called.
 */

#include <cstdio>
#include <cstdlib>

#include <platform/host.h>
#include <platform/libc_env.h>

extern "C" void initialize_qpa_plugin(Libc::Env &env)
{
	char const *mark = getenv("HOST_MARK");
	fprintf(stderr, "plugin: configuration handed over %u times, has config=%s, HOST_MARK=%s\n",
	        Ombrel::Host::config_hand_overs(env), env.has_config() ? "yes" : "no", mark ? mark : "unset");
}
