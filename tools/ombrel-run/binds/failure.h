#pragma once

/* How the namespace set-up gives up: a message for the user, thrown to its entry */

#include <cerrno>
#include <cstring>
#include <string>

/* why a bind cannot be made, in words for the user */
struct Failure { std::string message; };

[[noreturn]] inline void refuse(std::string const &message) { throw Failure { message }; }

/* 'what' failed, for the reason errno holds */
[[noreturn]] inline void fail(std::string const &what) { refuse(what + ": " + strerror(errno)); }
