#pragma once

/* How the namespace set-up gives up: a message for the user, thrown to its entry */

#include <cerrno>
#include <cstring>
#include <string>

/* why a bind cannot be made, in words for the user, and the errno behind it if any */
struct Failure
{
	std::string message;
	int         error = 0;
};

[[noreturn]] inline void refuse(std::string const &message) { throw Failure { message }; }

/* what the user can do about 'error', if anything, as words to append */
inline std::string hint(int error)
{
	if (error == EMFILE)
		return " (the limit on open files, 'ulimit -n', is too low for these binds)";
	return "";
}

/* 'what' failed, for the reason errno holds, with 'hint' on what to do about it */
[[noreturn]] inline void fail_with_hint(std::string const &what, std::string const &hint)
{
	int const error = errno;
	throw Failure { what + ": " + strerror(error) + hint, error };
}

/* 'what' failed, for the reason errno holds */
[[noreturn]] inline void fail(std::string const &what) { fail_with_hint(what, hint(errno)); }
