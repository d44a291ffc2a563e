/*
 * Test component: reports what main received, one fact a line, so that
 * tests compare exact text. The configured EXIT_STATUS is its status.
 */

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <algorithm>

extern char **environ;

int main(int argc, char **argv, char **envp)
{
	printf("argc=%d\n", argc);
	for (int i = 0; i < argc; i++)
		printf("argv[%d]=%s\n", i, argv[i]);
	printf("argv[%d]=%s\n", argc, argv[argc] ? "not null" : "null");

	/* every argument is the component's own to modify */
	if (argc > 0 && argv[0][0]) {
		char const saved = argv[0][0];
		argv[0][0] = '#';
		printf("argv[0] writable=%s\n", argv[0][0] == '#' ? "yes" : "no");
		argv[0][0] = saved;
	}

	printf("envp is environ=%s\n", envp == environ ? "yes" : "no");
	if (!environ) {
		printf("environ=null\n");
		return 0;
	}

	int n = 0;
	for (; environ[n]; n++)
		printf("environ[%d]=%s\n", n, environ[n]);
	printf("environ[%d]=null\n", n);

	/* both vectors lie in one block when the builder allocated one */
	if ((uintptr_t)argv + (unsigned)(argc + 1) * sizeof(char *) == (uintptr_t)envp)
		printf("one block\n");

	/* files named in READ_FILES (separated by ':') show what the component sees */
	if (char const *files = getenv("READ_FILES")) {
		std::string list = files;
		for (size_t at = 0; at <= list.size(); ) {
			size_t const end = std::min(list.find(':', at), list.size());
			std::string const path = list.substr(at, end - at);
			std::ifstream f(path);
			std::string line;
			printf("file %s: %s\n", path.c_str(),
			       f && std::getline(f, line) ? line.c_str() : "(cannot read)");
			at = end + 1;
		}
	}

	char const *status = getenv("EXIT_STATUS");
	fflush(stdout);
	return status ? atoi(status) : 0;
}
