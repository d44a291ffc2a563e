/*
 * Test component: runs its configured arguments as a program (argv[0] is
 * the program's path), so that tests can look around inside the
 * namespace the launcher made.
 */

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 1 || !argv[0][0] || argv[0][0] != '/') {
		fprintf(stderr, "run_command: argv[0] must be a program's absolute path\n");
		return 2;
	}
	execv(argv[0], argv);
	perror("run_command: execv");
	return 2;
}
