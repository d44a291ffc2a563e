/*
 * Test component that needs a symbol nothing provides, and calls it only
 * when given an argument: a program bound lazily starts all the same
 */

#include <cstdio>

extern "C" int function_that_nothing_defines();

int main(int argc, char **)
{
	puts("started");
	fflush(stdout);
	return argc > 1 ? function_that_nothing_defines() : 0;
}
