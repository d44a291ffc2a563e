#pragma once

/* Whether ombrel-run --isolate can run here: bubblewrap at its fixed path,
 * able to make the namespaces it needs; 'why' says what is missing */

#include <string>
#include <unistd.h>

#include <support/process.h>

inline bool isolation_available(std::string &why)
{
	if (access("/usr/bin/bwrap", X_OK) != 0) {
		why = "bubblewrap is not installed at /usr/bin/bwrap (Debian's package 'bubblewrap')";
		return false;
	}
	Process_result const r = run_process({ "/usr/bin/bwrap", "--unshare-pid", "--unshare-net",
	                                       "--dev-bind", "/", "/", "/bin/true" });
	if (r.status != 0) {
		why = "bubblewrap cannot make namespaces here: " + r.err;
		return false;
	}
	return true;
}
