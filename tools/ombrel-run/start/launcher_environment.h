#pragma once

/*
 * The launcher's own environment, kept from the component: the kernel put
 * it as one block on the stack, which /proc/PID/environ shows for the
 * whole life of the process, whatever 'environ' later points to. The block
 * is wiped in place before the component is loaded, so that neither its
 * static constructors nor its main, nor anyone reading its
 * /proc/PID/environ, find anything of it.
 */

#include <string>

/* notes where the block lies; called first in main with main's arguments */
void note_launcher_environment(int argc, char **argv, char **envp);

/* zeroes the block and empties 'environ': after this the launcher reads
 * no variable of its own */
void wipe_launcher_environment();

/* the LD_LIBRARY_PATH the loader took at the start, which it searches
 * whenever a library is loaded: empty when it took none, as in a start
 * with more rights than its user's */
std::string const &loader_library_path();
