#pragma once

/*
 * The libraries that plug-ins loaded after the start need, found from
 * their ELF files as the loader would find them: each needed name in the
 * object's own search path ($ORIGIN taken), then in the directories
 * given, where the start's objects lie. Nothing of theirs runs.
 */

#include <set>
#include <string>
#include <vector>

/* every shared object in the tree under 'dir', its links not followed */
std::vector<std::string> shared_objects_under(std::string const &dir);

/*
 * The libraries 'objects' need, with what those need, that no file name
 * of 'known' (those met already) gives; names the directories lack are
 * left out, as the loader's own message names them
 */
std::vector<std::string> later_libraries(std::vector<std::string> const &objects,
                                         std::set<std::string> const &known,
                                         std::vector<std::string> const &directories);

/* the file name of the object at 'path' */
std::string file_name(std::string const &path);
