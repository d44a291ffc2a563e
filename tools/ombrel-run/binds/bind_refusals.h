#pragma once

/*
 * What a bind refuses, decided on what the walk of its destination found;
 * each an empty string when the bind may go on, else the message
 */

#include <string>
#include <sys/stat.h>

#include <ombrel-run/command_line/bind_option.h>

/*
 * The component 'path' of the destination 'where' names, with 'st' and
 * the type of its file system: no link, nothing on /proc, a directory
 * unless it is the last component
 */
std::string component_refusal(std::string const &where, std::string const &path,
                              struct stat const &st, long fs_type, bool last);

/* an existing destination 'dst' and the source 'src' of 'bind': both directories or neither */
std::string kind_refusal(Bind const &bind, struct stat const &dst, struct stat const &src);

/* a mount point at 'path' in 'dir', which is not in one of the launcher's covers */
std::string outside_refusal(std::string const &path);
