#include <cstdio>

int main(int argc, char **argv)
{
	printf("%s counts %d argument(s)\n", argv[0], argc);
	return 0;
}
