#pragma once

/*
 * Counts, and on request fails, the heap allocations of the test
 * executable. The executable is linked with '--wrap' for malloc, calloc
 * and realloc, so every call from code linked into it comes here,
 * the library's own code included; operator new is routed through malloc.
 */

namespace Alloc_counter {

	/* number of allocations since the last reset */
	unsigned long count();

	void reset();

	/* requested size of the i-th allocation since the last reset, for
	 * the first MAX_RECORDED ones: enough for the builder's tests of
	 * some ten thousand sub-nodes */
	enum { MAX_RECORDED = 65536 };
	unsigned long size_of(unsigned long i);

	/* let the n-th allocation from now on (counted from 1) return null,
	 * and every one after it as well if 'all_after' is set; 0 disarms */
	void fail_at(unsigned long n, bool all_after = false);

	/* allocations counted within the scope of a guard */
	struct Scope
	{
		Scope()  { reset(); }
		~Scope() { fail_at(0); }
		unsigned long allocations() const { return count(); }
	};
}
