/*
 * Test shared object planted where a bind could put it over a component
 * or a library: its constructor says that it ran and ends the process
 */

#include <unistd.h>

__attribute__((constructor)) static void planted()
{
	static char const said[] = "planted constructor ran\n";
	if (write(STDERR_FILENO, said, sizeof(said) - 1) < 0) { }
	_exit(66);
}

int main() { return 0; }
