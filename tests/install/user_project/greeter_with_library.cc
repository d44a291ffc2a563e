// Prints the greeting of the project's own library, then asks the loader
// for a library by its bare name, which the loader looks for in the
// component's RUNPATH and the system's directories only.
#include <cstdio>
#include <dlfcn.h>

#include <greeting.h>

int main()
{
	printf("%s\n", greeting());
	void *probe = dlopen("libplanted_probe.so", RTLD_NOW);
	printf("libplanted_probe.so: %s\n", probe ? "loaded" : "not found");
	return 0;
}
