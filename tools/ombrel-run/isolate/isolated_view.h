#pragma once

/*
 * What a component started with --isolate sees: an empty root holding
 * the fixed entries, the shared objects it starts with, read-only at
 * their paths, and the binds; nothing else.
 *
 * bubblewrap makes the root and resolves each DST in it again, following
 * links. So every DST is checked here first, in the view as it will be:
 * the directories bubblewrap makes there hold no links, but a DST inside
 * another bind would be resolved in a host directory that its owner can
 * change meanwhile, and is refused, as are a DST under /proc, one through
 * the links of the fixed /dev, and one below a shared object's file.
 */

#include <string>
#include <vector>

#include <ombrel-run/command_line/bind_option.h>

/* one entry the view holds whatever the binds are */
struct Fixed_entry
{
	char const *path;
	char const *bubblewrap_option;  /* that makes it */
	char const *shows;              /* in words, for --check */
};

extern Fixed_entry const fixed_entries[3];

/*
 * The entries of the isolated /proc that are the whole machine's, not the
 * component's namespaces', and that their files' modes alone guard
 * (kernel.core_pattern, the program a crash starts as root, among them):
 * the host's, read-only, where the host has them
 */
extern char const *const read_only_in_proc[12];

struct View_bind
{
	std::string src;        /* host path, opened once when the view is made */
	std::string dst;        /* its path in the view */
	bool        read_only = true;
	bool        shared_object = false;  /* one of the shared objects, not a --bind */
	std::string given_by { };   /* the option that adds it, for --check; empty: --bind or the start */
};

/*
 * The binds of the view, shared objects first, in the order they are
 * made; false and 'error' when a DST is refused. A shared object at or
 * below a bind's DST is what the bind shows there.
 */
bool plan_view(std::vector<Bind> const &binds, std::vector<View_bind> const &shared_objects,
               std::vector<View_bind> &view, std::string &error);
