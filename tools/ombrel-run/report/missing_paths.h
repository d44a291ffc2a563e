#pragma once

/*
 * The paths an isolated component tried to reach and its view lacks,
 * grouped by the bind that would give them: each path is looked up on
 * the host (looked at, never opened) and given exactly, at its path; a
 * link that a bind brought into the view needs its target bound (and
 * the target's directory when three or more lead there, as fontconfig's
 * conf.d does); a directory the component only looked at is left to a
 * bind below it, which makes it exist; binds below a directory another
 * one gives fold into it;
 * a path whose file a bind gives already at another path (the loader's
 * search of one directory after another) is passed over.
 * What the host lacks too is told apart: no bind gives it.
 */

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <ombrel-run/command_line/bind_option.h>
#include <ombrel-run/report/path_trace.h>

struct Missing_bind
{
	std::string              source;        /* the host's path, bound at the same path */
	bool                     writable;      /* --bind rather than --ro-bind */
	bool                     through_links; /* needed for the target of a link */
	std::vector<std::string> paths;         /* what the component tried there */
};

struct Missing_paths
{
	std::vector<Missing_bind> binds;
	std::vector<std::string>  host_lacks_too;
};

/* 'binds' the view's binds: a path below one is that bind's source's on the host */
Missing_paths missing_paths(std::vector<Tried_path> const &tried, std::vector<Bind> const &binds);

std::string missing_paths_text(Missing_paths const &missing);
nlohmann::json missing_paths_json(Missing_paths const &missing);
