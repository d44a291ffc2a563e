#pragma once

/* The value of --bind and --ro-bind: SRC:DST */

#include <string>

struct Bind
{
	std::string src;        /* host file or directory, absolute */
	std::string dst;        /* absolute path in the component's view, clean */
	bool        read_only = false;
};

/*
 * 'arg' as a bind: SRC made absolute against the working directory now,
 * DST made of clean components ('.' and empty ones dropped, '..' refused).
 * False and 'error' when it is no SRC:DST.
 */
bool parse_bind(std::string const &option, std::string const &arg, bool read_only,
                Bind &bind, std::string &error);
