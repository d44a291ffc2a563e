#pragma once

/*
 * A component built with AddressSanitizer needs the sanitizer's runtime
 * loaded before any other library, which only the loader's LD_PRELOAD
 * does when the launcher starts. The launcher reads the component's
 * needed libraries from its file (without loading it), and when one is
 * the ASan runtime, it starts itself again once with that runtime
 * preloaded. The runtime is the one the component's own RUNPATH and the
 * system's library directories give, as the loader would find it; no
 * configuration and no variable chooses it.
 */

#include <string>

/*
 * Nothing to do: true. A runtime to preload: does not return when the
 * launcher starts again. False and 'error' when the runtime cannot be
 * found, when its path holds what LD_PRELOAD splits at (a space or a
 * colon) or a control byte, when it is not trusted while 'privileged'
 * (the configuration's rule, for the file and every directory above it:
 * so the file the loader opens again by its path is the one checked), or
 * when it did not load though preloaded.
 */
bool preload_sanitizer_runtime(std::string const &component, char **argv, bool privileged,
                               std::string &error);
