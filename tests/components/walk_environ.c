/*
 * Test component in plain C: walks environ and the envp argument as
 * POSIX code does, without asking whether they are null.
 */

#include <stdio.h>

extern char **environ;

int main(int argc, char **argv, char **envp)
{
	(void)argc; (void)argv;

	int n = 0;
	for (char **e = environ; *e; e++, n++)
		printf("%s\n", *e);

	int m = 0;
	for (char **e = envp; *e; e++)
		m++;

	printf("%d entries\n", n);
	return n == m ? 0 : 1;
}
