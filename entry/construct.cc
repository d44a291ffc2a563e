#include <entry/startup.h>
#include <platform/libc_application.h>
#include <platform/libc_component.h>

/* the one symbol the library exports */
__attribute__((visibility("default")))
void Libc::Component::construct(Libc::Env &env)
{
	Libc::with_libc([&] () { start_up(env); });
}
