/*
 * Test component: asks for environment variables, from a static
 * constructor and from main, set and not set, by getenv and secure_getenv
 */

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {
	struct Asks_while_loading
	{
		Asks_while_loading()
		{
			(void)getenv("ASKED_WHILE_LOADING");
			(void)getenv("ASKED_ONLY_WHILE_LOADING");
		}
	} asks_while_loading;
}

int main()
{
	for (char const *name : { "ASKED_AND_SET", "ASKED_AND_MISSING", "ASKED_AND_MISSING", "ASKED\033[2JESCAPE",
	                          "ASKED_WHILE_LOADING" })
		(void)getenv(name);
	(void)secure_getenv("ASKED_SECURELY");
	printf("ASKED_AND_SET=%s\n", getenv("ASKED_AND_SET"));
	return 0;
}
