#pragma once

/*
 * A bind's destination walked in the component's view, one component at
 * a time, each opened relative to the one before without following links
 */

#include <string>
#include <sys/stat.h>
#include <vector>

#include <ombrel-run/files/fd.h>

struct Destination_walk
{
	std::vector<std::string> parts;      /* the components of DST */
	size_t                   found = 0;  /* how many of them exist */
	Fd                       dir;        /* the last that exists: DST itself when all do */
	std::string              path;       /* its path, empty for the root */
	struct stat              st { };     /* what it is, when one exists */

	bool complete() const { return found == parts.size(); }
};

/*
 * 'dst' walked from 'root' up to its first component that does not
 * exist; a component that cannot be passed (bind_refusals.h) is refused,
 * one that cannot be looked at fails
 */
Destination_walk walk_destination(Fd const &root, std::string const &dst);
