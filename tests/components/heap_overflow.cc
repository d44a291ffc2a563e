/*
 * Test component built with AddressSanitizer: counts its environment's
 * entries, then writes one byte past the end of a heap block, which the
 * sanitizer reports with this file and line.
 */

#include <cstdio>

extern char **environ;

int main(int argc, char **)
{
	int entries = 0;
	for (char **e = environ; *e; e++)
		entries++;
	printf("environ entries: %d\n", entries);
	fflush(stdout);

	char *block = new char[8];
	block[argc + 7] = 'x';   /* the overflow */
	printf("not reached: %c\n", block[0]);
	delete[] block;
	return 0;
}
