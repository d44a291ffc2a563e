/*
 * Test component: says what its standard input is, then writes a line
 * to each of standard input, output and error, as a careless
 * application might, so that tests see where each of them leads.
 */

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main()
{
	struct stat st;
	char const *input = fstat(0, &st) != 0 ? "closed"
	                  : S_ISCHR(st.st_mode)  ? "a character device"
	                  : S_ISREG(st.st_mode)  ? "a file"
	                  : S_ISFIFO(st.st_mode) ? "a pipe" : "something else";
	printf("standard input is %s\n", input);
	fflush(stdout);

	for (int fd = 0; fd <= 2; fd++) {
		std::string const line = "written to descriptor " + std::to_string(fd) + "\n";
		[[maybe_unused]] ssize_t const n = write(fd, line.data(), line.size());
	}
	return 0;
}
