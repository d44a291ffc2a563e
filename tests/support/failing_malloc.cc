/*
 * Preloaded into a whole process: counts the calls of malloc, calloc and
 * realloc and fails one of them, to show what running out of memory at
 * any point does.
 *
 *   VIREON_FAIL_MALLOC=N         the Nth call returns null
 *   VIREON_FAIL_MALLOC_AFTER=1   and every call after it, as when memory is gone
 *   VIREON_MALLOC_COUNT=FILE     the number of calls is written to FILE at exit
 */

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
	void *__libc_malloc(size_t);
	void *__libc_calloc(size_t, size_t);
	void *__libc_realloc(void *, size_t);
}

namespace {

	std::atomic<unsigned long> calls { 0 };
	unsigned long fail_at    = 0;
	bool          fail_after = false;
	char          count_file[4096];  /* a copy: the launcher wipes its environment */

	unsigned long number(char const *text)
	{
		unsigned long n = 0;
		for (; text && *text >= '0' && *text <= '9'; text++)
			n = n * 10 + (unsigned long)(*text - '0');
		return n;
	}

	/*
	 * Read at the first call, not in a constructor: libraries initialised
	 * before this one (libstdc++'s emergency pool for exceptions) allocate
	 * first, and call 1 must be theirs. getenv allocates nothing.
	 */
	void read_settings()
	{
		static bool read = false;
		if (read)
			return;
		read       = true;
		fail_at    = number(getenv("VIREON_FAIL_MALLOC"));
		fail_after = getenv("VIREON_FAIL_MALLOC_AFTER") != nullptr;
		if (char const *file = getenv("VIREON_MALLOC_COUNT"))
			strncpy(count_file, file, sizeof(count_file) - 1);
	}

	__attribute__((destructor)) void write_count()
	{
		read_settings();
		if (!count_file[0])
			return;
		char text[32];
		int len = 0;
		unsigned long n = calls.load();
		do { text[len++] = (char)('0' + n % 10); n /= 10; } while (n);
		for (int i = 0; i < len / 2; i++)
			std::swap(text[i], text[len - 1 - i]);
		int const fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd >= 0) {
			if (write(fd, text, (size_t)len) < 0) { }
			close(fd);
		}
	}

	bool fails()
	{
		read_settings();
		unsigned long const n = ++calls;
		if (fail_at == 0 || n < fail_at || (n > fail_at && !fail_after))
			return false;
		errno = ENOMEM;
		return true;
	}
}


extern "C" void *malloc(size_t size)           { return fails() ? nullptr : __libc_malloc(size); }
extern "C" void *calloc(size_t n, size_t size) { return fails() ? nullptr : __libc_calloc(n, size); }
extern "C" void *realloc(void *p, size_t size) { return fails() ? nullptr : __libc_realloc(p, size); }
