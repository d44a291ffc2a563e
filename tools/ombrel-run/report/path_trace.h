#pragma once

/*
 * The paths an isolated component tried to reach and did not find, read
 * from strace's record of its file calls and connects (strace -f -y -e
 * trace=%file,connect): the calls that failed with ENOENT or ENOTDIR (the
 * view lacks the path) or EROFS (the view holds it read-only), from the
 * moment the component is loaded on, which the launcher marks with a
 * call that fails on a path of its own.
 */

#include <string>
#include <vector>

struct Tried_path
{
	std::string path;   /* absolute, as the component named it */
	std::string call;   /* the system call, openat, newfstatat, connect, ... */
	bool        write;  /* it wanted to write there (EROFS) */
};

/* the path the launcher asks for right before it loads the component */
extern char const component_loads_marker[];

/* the launcher's mark in the trace: done right before the component is loaded */
void mark_component_loads();

/* the failed calls of 'trace' after the mark */
std::vector<Tried_path> tried_paths(std::string const &trace);
