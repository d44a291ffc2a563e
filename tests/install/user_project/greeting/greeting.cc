/*
 * Returns a string literal, so callers must not free it.
 */
#include <greeting.h>

char const *greeting() { return "hello from the project's own library"; }
