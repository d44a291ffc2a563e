/*
 * An ordinary program, started as a component: it shows the arguments and
 * the environment that its configuration gave it.
 */

#include <cstdio>

extern char **environ;

int main(int argc, char **argv)
{
	printf("argc = %d\n", argc);
	for (int i = 0; i < argc; i++)
		printf("argv[%d] = \"%s\"\n", i, argv[i]);

	/* empty, never null, when the component has no configuration */
	printf("environ:\n");
	for (char **e = environ; *e; e++)
		printf("  %s\n", *e);
	return 0;
}
