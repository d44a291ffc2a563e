/* A stand-in for the AddressSanitizer runtime, by its name: says that it was loaded */

#include <unistd.h>

__attribute__((constructor)) static void loaded(void)
{
	static char const message[] = "fake sanitizer runtime loaded\n";
	if (write(2, message, sizeof(message) - 1) < 0) { }
}
