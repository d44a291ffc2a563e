/*
 * Test platform plug-in with its initialiser: reports on standard error
 * what it sees of the start-up at the moment it is called, and writes one
 * line on the framework's log, which must be the launcher's.
 */

#include <cstdio>
#include <cstdlib>

#include <platform/host.h>
#include <platform/libc_env.h>
#include <platform/log.h>

extern "C" void initialize_qpa_plugin(Libc::Env &env)
{
	char const *mark = getenv("HOST_MARK");
	fprintf(stderr, "plugin: configuration handed over %u times, has config=%s, HOST_MARK=%s\n",
	        Ombrel::Host::config_hand_overs(env), env.has_config() ? "yes" : "no", mark ? mark : "unset");

	Ombrel::Log &log = Ombrel::Log::log();
	log._acquire(Ombrel::Log::LOG);
	Ombrel::print(log.output(), "plugin: on the framework's log");
	log._release();
}
