#pragma once

/* An invariant of a fuzz target: a violation stops the run with a report */

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, ...) do { \
	if (!(cond)) { \
		fprintf(stderr, "invariant violated at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
		fprintf(stderr, "  " __VA_ARGS__); \
		fprintf(stderr, "\n"); \
		abort(); \
	} } while (0)
