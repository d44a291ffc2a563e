/* A function two shared objects define, each saying which one it is */

#ifndef LIBRARY_NAME
#error "the build names the library"
#endif

extern "C" char const *which_library() { return LIBRARY_NAME; }
