#pragma once

/*
 * The shared objects an isolated start needs at their paths: the
 * launcher's own, as the loader loaded them, and the component's, as the
 * loader would load them. Nothing of the component runs to find them.
 */

#include <string>
#include <vector>

#include <ombrel-run/files/elf_file.h>

/* the objects loaded into the launcher, by the paths the loader opened them by */
std::vector<std::string> loaded_objects();

/*
 * The objects the launcher's loader would load for the shared object
 * 'file' (an absolute path), found from the ELF files themselves: each
 * object's needed names, from the component's on, looked up in the
 * loader's --list output (with an empty environment: it maps the objects
 * but runs none of their code). A name is never split into lines: one
 * with a control byte, " => " or " (0x" in it, or in its object's search
 * path, is refused, and so is a path found that is not a regular ELF
 * shared object of this machine (false and 'error'). Names not found
 * are left out: loading the component says so.
 */
bool needed_objects(std::string const &file, std::vector<std::string> &objects, std::string &error);

/* the needs of the file at 'path' when it is a regular ELF shared object of this machine */
bool shared_object_needs(std::string const &path, Elf_needs &needs);

/* 'path' with '.' and '..' taken lexically, as in a tree without links */
std::string lexically_clean(std::string const &path);
