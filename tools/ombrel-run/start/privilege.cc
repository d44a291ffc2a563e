#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ombrel-run/start/privilege.h>

bool running_privileged()
{
	if (geteuid() == 0)
		return true;

	// Pid 0 means the calling thread.
	__user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
	__user_cap_data_struct   data[_LINUX_CAPABILITY_U32S_3] { };
	if (syscall(SYS_capget, &header, data) != 0)
		return true;  /* unknown: assume the worst */
	for (__user_cap_data_struct const &d : data)
		if (d.effective)
			return true;
	return false;
}


bool secure_execution()
{
	return getauxval(AT_SECURE) != 0;
}
