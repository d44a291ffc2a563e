#include <cstdlib>
#include <exception>
#include <new>
#include <unistd.h>

#include <ombrel-run/start/out_of_memory.h>
#include <ombrel-run/start/component.h>

namespace {

	std::terminate_handler earlier;

	/* the exception being handled is bad_alloc, or none could be made */
	bool memory_ran_out()
	{
		if (std::current_exception()) {
			try { throw; }
			catch (std::bad_alloc const &) { return true; }
			catch (...) { return false; }
		}
		/* terminate without an exception: one that could not be allocated,
		 * when memory is gone indeed */
		void *probe = malloc(256);
		free(probe);
		return probe == nullptr;
	}

	[[noreturn]] void on_terminate()
	{
		if (memory_ran_out()) {
			write_out_of_memory();
			_exit(EXIT_LAUNCHER_FAILED);
		}
		(earlier ? earlier : abort)();
		abort();
	}
}


void write_out_of_memory()
{
	static char const text[] = "ombrel-run: out of memory\n";
	if (write(STDERR_FILENO, text, sizeof(text) - 1) < 0) { }
}


void end_out_of_memory_without_a_signal()
{
	earlier = std::set_terminate(on_terminate);
}
