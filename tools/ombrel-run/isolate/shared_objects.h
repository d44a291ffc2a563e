#pragma once

/*
 * The shared objects an isolated start needs at their paths: the
 * launcher's own, as the loader loaded them, and the component's, as the
 * loader would load them. Nothing of the component runs to find them.
 */

#include <string>
#include <vector>

/* the objects loaded into the launcher, by the paths the loader opened them by */
std::vector<std::string> loaded_objects();

/*
 * The objects the launcher's loader would load for the shared object
 * 'file' (an absolute path), found by the loader's --list mode with an
 * empty environment, which maps them but runs none of their code.
 * Objects it cannot find are left out: loading the component says so.
 */
std::vector<std::string> needed_objects(std::string const &file);

/* 'path' with '.' and '..' taken lexically, as in a tree without links */
std::string lexically_clean(std::string const &path);
