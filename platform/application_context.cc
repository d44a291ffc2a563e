#include <platform/libc_application.h>

/* the host has one thread and one stack, the caller's */
void Libc::execute_in_application_context(Application_code &code)
{
	code.execute();
}
