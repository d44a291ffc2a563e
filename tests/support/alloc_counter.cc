/*
 * Passes each wrapped allocation through one counter, which records its size and decides whether
 * it returns null or goes on to the real allocator. The operators new call malloc, so they are
 * counted there once.
 */
#include <cstddef>
#include <cstdlib>
#include <new>

#include <support/alloc_counter.h>

extern "C" {
	void *__real_malloc(size_t);
	void *__real_calloc(size_t, size_t);
	void *__real_realloc(void *, size_t);
}

namespace {

	unsigned long counted   = 0;
	unsigned long fail_n    = 0;
	bool          fail_rest = false;
	unsigned long sizes[Alloc_counter::MAX_RECORDED];

	/* true when this allocation is to fail */
	bool count_one(size_t size)
	{
		if (counted < Alloc_counter::MAX_RECORDED)
			sizes[counted] = size;
		// Failed requests count too. With 'fail_n' 3, requests 1 and 2 succeed and 3 fails; 4
		// fails only if 'fail_rest' is set.
		counted++;
		if (!fail_n)
			return false;
		if (counted == fail_n)
			return true;
		return fail_rest && counted > fail_n;
	}
}

unsigned long Alloc_counter::count() { return counted; }

unsigned long Alloc_counter::size_of(unsigned long i)
{
	return i < counted && i < MAX_RECORDED ? sizes[i] : 0;
}

// An armed failure stays armed, and its number is counted from here again.
void Alloc_counter::reset() { counted = 0; }

void Alloc_counter::fail_at(unsigned long n, bool all_after)
{
	counted   = 0;
	fail_n    = n;
	fail_rest = all_after;
}

extern "C" void *__wrap_malloc(size_t n)
{
	return count_one(n) ? nullptr : __real_malloc(n);
}

extern "C" void *__wrap_calloc(size_t n, size_t size)
{
	return count_one(n * size) ? nullptr : __real_calloc(n, size);
}

extern "C" void *__wrap_realloc(void *p, size_t n)
{
	// On a simulated failure the old block stays allocated and still belongs to the caller.
	return count_one(n) ? nullptr : __real_realloc(p, n);
}

void *operator new(size_t n)
{
	// Size 0 becomes 1, so null can only mean failure; the recorded size is then 1.
	if (void *p = malloc(n ? n : 1))
		return p;
	throw std::bad_alloc();
}

void *operator new[](size_t n) { return operator new(n); }

void *operator new(size_t n, std::nothrow_t const &) noexcept { return malloc(n ? n : 1); }

void *operator new[](size_t n, std::nothrow_t const &) noexcept { return malloc(n ? n : 1); }

void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
