// Prints the greeting of the project's own library, then asks the loader
// for a library by its bare name, which the loader looks for in the
// component's RUNPATH and the system's directories only. Exits with the
// status its first argument names.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include <greeting.h>

int main(int argc, char **argv)
{
	printf("%s\n", greeting());
	void *probe = dlopen("libplanted_probe.so", RTLD_NOW);
	printf("libplanted_probe.so: %s\n", probe ? "loaded" : "not found");
	return argc > 1 ? atoi(argv[1]) : 0;
}
