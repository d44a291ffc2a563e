#pragma once

/* Whether ombrel-run --isolate can run here: bubblewrap at its fixed path,
 * able to make the namespaces it needs; 'why' says what is missing */

#include <string>
#include <unistd.h>

#include <support/binds_here.h>
#include <support/process.h>

inline bool isolation_available(std::string &why)
{
	if (access("/usr/bin/bwrap", X_OK) != 0) {
		why = "bubblewrap is not installed at /usr/bin/bwrap (Debian's package 'bubblewrap')";
		return false;
	}
	if (!binds_possible(why))
		return false;
	Process_result const r = run_process({ "/usr/bin/bwrap", "--unshare-pid", "--unshare-net",
	                                       "--dev-bind", "/", "/", "/bin/true" });
	if (r.status != 0) {
		why = "bubblewrap cannot make namespaces here: " + r.err;
		return false;
	}
	/* the launcher hands bubblewrap every source as a descriptor, which
	 * bubblewrap cannot find again inside a chroot: --isolate then ends
	 * with bubblewrap's message, and there is nothing more to test */
	Process_result const fd = run_process({ "/bin/bash", "-c",
		"exec 9</bin/true && exec /usr/bin/bwrap --unshare-pid --dev-bind / / --tmpfs /mnt "
		"--ro-bind-fd 9 /mnt/probe /bin/true" });
	if (fd.status != 0) {
		why = "bubblewrap cannot find a descriptor it is handed here, as in a chroot (" + fd.err
		    + "), so --isolate cannot run here: run the suite outside the chroot";
		return false;
	}
	return true;
}

/* the same, and strace at its fixed path, which --report-missing --isolate starts */
inline bool traced_isolation_available(std::string &why)
{
	if (!isolation_available(why))
		return false;
	if (access("/usr/bin/strace", X_OK) != 0) {
		why = "strace is not installed at /usr/bin/strace (Debian's package 'strace')";
		return false;
	}
	return true;
}
