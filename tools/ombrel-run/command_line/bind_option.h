#pragma once

/* The value of --bind and --ro-bind: SRC:DST */

#include <string>
#include <vector>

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

/*
 * 'bind' added to 'binds', or 'error': one bind per destination, and none above
 * the destination of an earlier one, since a second would hide the first
 */
void add_bind(std::vector<Bind> &binds, Bind const &bind, std::string &error);
