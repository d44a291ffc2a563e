#pragma once

/*
 * The shared objects an isolated start needs at their paths: the
 * launcher's own, as the loader loaded them, and the component's, as the
 * loader would load them. Nothing of the component runs to find them.
 * What is found is kept for the launcher's run: each file is read once
 * and the loader lists each file once, whoever asks.
 */

#include <string>
#include <vector>

#include <ombrel-run/files/elf_file.h>

/* the objects loaded into the launcher, by the paths the loader opened them by */
std::vector<std::string> loaded_objects();

/* a library an object needs that the loader does not find */
struct Unfound_library
{
	std::string name;             /* as the object names it */
	std::string needed_by;        /* the object */
	std::string search;           /* the object's RUNPATH or RPATH, as it holds it */
	bool        search_is_rpath;
};

struct Library_lookup
{
	std::vector<std::string>     objects { };   /* found, each once, in the order they are needed */
	std::vector<Unfound_library> unfound { };   /* the loader lists as not found */
	bool                         complete = true;  /* the loader listed every name needed */
};

/*
 * The objects the launcher's loader would load for the shared object
 * 'file', found from the ELF files themselves: each object's needed
 * names, from the component's on, looked up in the loader's listing of
 * 'file' (with only 'library_path' for LD_LIBRARY_PATH: it maps the
 * objects but runs none of their code). A name is never split into
 * lines: one with a control byte, " => " or " (0x" in it, or in its
 * object's search path, is refused, and so is a path found that is not a
 * regular ELF shared object of this machine (false and 'error').
 */
bool look_up_libraries(std::string const &file, std::string const &library_path,
                       Library_lookup &lookup, std::string &error);

/*
 * The objects found so, for an isolated start of 'file' (an absolute
 * path), without LD_LIBRARY_PATH. Names not found are left out: loading
 * the component says so.
 */
bool needed_objects(std::string const &file, std::vector<std::string> &objects, std::string &error);

/* the needs of the file at 'path' when it is a regular ELF shared object of this machine */
bool shared_object_needs(std::string const &path, Elf_needs &needs);

/* 'path' with '.' and '..' taken lexically, as in a tree without links */
std::string lexically_clean(std::string const &path);
