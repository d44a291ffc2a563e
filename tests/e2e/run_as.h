#pragma once

/*
 * Who starts the launcher in a test: root, a program made privileged for
 * an unprivileged user (real user nobody, effective user root, as set-uid
 * root gives), that user with one capability (one numbered below 32, or
 * one above), or that user alone. The
 * tests run as root; each way is a command prefix that drops to it.
 */

#include <string>
#include <unistd.h>
#include <vector>

#include <support/readable_by_others.h>

enum class Run_as { ROOT, SET_UID_ROOT, NOBODY_WITH_A_CAPABILITY, NOBODY_WITH_A_HIGH_CAPABILITY, NOBODY };

inline uid_t const nobody = 65534;

inline char const *run_as_name(Run_as r)
{
	switch (r) {
	case Run_as::ROOT:                     return "root";
	case Run_as::SET_UID_ROOT:             return "set_uid_root";
	case Run_as::NOBODY_WITH_A_CAPABILITY: return "nobody_with_a_capability";
	case Run_as::NOBODY_WITH_A_HIGH_CAPABILITY: return "nobody_with_a_high_capability";
	case Run_as::NOBODY:                   return "nobody";
	}
	return "";
}

inline bool privileged(Run_as r) { return r != Run_as::NOBODY; }

/* the real user the launcher sees */
inline uid_t real_user(Run_as r) { return r == Run_as::ROOT ? 0 : nobody; }

/*
 * The prefix that starts a program as 'r', or false and 'why' when that
 * cannot be done here ('files' must be reachable by nobody)
 */
inline bool run_as_prefix(Run_as r, std::vector<std::string> const &files,
                          std::vector<std::string> &prefix, std::string &why)
{
	prefix.clear();
	if (geteuid() != 0) {
		why = "needs root to start the launcher as each user";
		return false;
	}
	if (r == Run_as::ROOT)
		return true;
	if (access("/usr/bin/setpriv", X_OK) != 0) {
		why = "setpriv is needed to drop root (Debian's package 'util-linux')";
		return false;
	}
	for (std::string const &f : files)
		if (!readable_by_others(f)) {
			why = closed_to_others_reason(f);
			return false;
		}

	switch (r) {
	case Run_as::SET_UID_ROOT:
		prefix = { "/usr/bin/setpriv", "--ruid=65534" };
		break;
	case Run_as::NOBODY_WITH_A_CAPABILITY:
		prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
		           "--inh-caps=+chown", "--ambient-caps=+chown" };
		break;
	case Run_as::NOBODY_WITH_A_HIGH_CAPABILITY:
		/* CAP_BPF is 39: in the second word of the capability sets */
		prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
		           "--inh-caps=+bpf", "--ambient-caps=+bpf" };
		break;
	default:
		prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
	}
	return true;
}

/*
 * Root, or the unprivileged user: started as root, the prefix that keeps
 * root or drops to nobody; started unprivileged already, no prefix, and
 * only the unprivileged way can be taken
 */
inline bool user_prefix(bool unprivileged, std::vector<std::string> const &files,
                        std::vector<std::string> &prefix, std::string &why)
{
	if (geteuid() != 0) {
		why = "needs root";
		prefix.clear();
		return unprivileged;
	}
	return run_as_prefix(unprivileged ? Run_as::NOBODY : Run_as::ROOT, files, prefix, why);
}
