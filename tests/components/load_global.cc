/*
 * Test component: loads the shared object its argument names into the
 * global scope, then calls which_library(), which its own library
 * defines too, and prints whose answered: a program's libraries answer,
 * since they come first in the global scope
 */

#include <cstdio>
#include <dlfcn.h>

extern "C" char const *which_library();

int main(int argc, char **argv)
{
	if (argc != 2 || !dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL)) {
		fprintf(stderr, "load_global: %s\n", argc == 2 ? dlerror() : "one shared object expected");
		return 1;
	}
	printf("%s\n", which_library());
	return 0;
}
