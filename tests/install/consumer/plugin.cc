/* A Qt platform plug-in: the framework's headers from the installed package */

#include <cstdio>
#include <vireon/platform/libc_env.h>

extern "C" void initialize_qpa_plugin(Libc::Env &)
{
	fprintf(stderr, "plug-in initialised\n");
}
