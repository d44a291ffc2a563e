/* Test shared object in C with a main but without vireon.lib.so behind it:
 * it needs only libc.so.6, which needs the loader */

#include <stdlib.h>

int main(void) { return getenv("HOME") == 0; }
