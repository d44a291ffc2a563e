/*
 * Test component: exits with 0 only when main received the whole
 * configuration the failure-injection test gives it (argv "a" "b" "c",
 * environ "K=v" "L=w"), with 3 otherwise. It allocates nothing, so that
 * what it reports is what the start gave it.
 */

#include <cstring>
#include <unistd.h>

int main(int argc, char **argv, char **envp)
{
	bool complete = argc == 3 && !strcmp(argv[0], "a") && !strcmp(argv[1], "b")
	             && !strcmp(argv[2], "c") && !argv[3] && envp && envp[0] && envp[1]
	             && !strcmp(envp[0], "K=v") && !strcmp(envp[1], "L=w") && !envp[2];

	static char const yes[] = "complete\n", no[] = "incomplete\n";
	if (write(STDOUT_FILENO, complete ? yes : no, complete ? sizeof(yes) - 1 : sizeof(no) - 1) < 0)
		return 4;
	return complete ? 0 : 3;
}
