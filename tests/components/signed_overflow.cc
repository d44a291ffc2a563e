/*
 * Test component built with UndefinedBehaviorSanitizer: overflows a signed
 * integer, which the sanitizer reports with this file and line.
 */

#include <climits>
#include <cstdio>

int main(int argc, char **)
{
	int n = INT_MAX - 1;
	n += argc + 1;   /* the overflow */
	printf("after the overflow\n");
	return n == 0;
}
