#pragma once

/*
 * Paths as text: split, cleaned and compared without asking the file
 * system, which the launcher opens component by component, by descriptor
 */

#include <string>
#include <string_view>
#include <vector>

/* the components of 'path', without empty ones and '.'; '..' is kept */
std::vector<std::string> path_components(std::string_view path);

/* '/' and the components of 'path' joined, or "/" for none */
std::string joined_path(std::vector<std::string> const &components);

/* whether 'path' lies below the directory 'dir' (not at it), both clean and absolute */
bool is_below(std::string_view path, std::string_view dir);

/* whether 'path' is the directory 'dir' or lies below it, both clean and absolute */
inline bool is_at_or_below(std::string_view path, std::string_view dir) { return path == dir || is_below(path, dir); }

/* the directory of 'path' ("." for a bare name, "/" at the root) and its last part */
void split_last(std::string const &path, std::string &dir, std::string &name);
