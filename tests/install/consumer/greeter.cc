/*
 * Greets NAME, or nobody when unset, counting argv[0] among the arguments.
 */
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
	char const *name = getenv("NAME");
	printf("%s greets %s with %d argument(s)\n", argv[0], name ? name : "nobody", argc);
	return 0;
}
