#pragma once

/*
 * The job every row of the start-up benchmark does: argc, argv and envp
 * in one malloc'd pointer block, each string a fresh malloc copy.
 */

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct Vectors
{
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	bool   owned = true;   /* false for vireon's shared empty vector */

	/* a copy of 'n' characters as a fresh string */
	static char *copy(char const *s, size_t n)
	{
		char *c = (char *)malloc(n + 1);
		memcpy(c, s, n);
		c[n] = 0;
		return c;
	}

	/* KEY=VALUE as a fresh string */
	static char *join(char const *k, size_t kn, char const *v, size_t vn)
	{
		char *c = (char *)malloc(kn + vn + 2);
		memcpy(c, k, kn);
		c[kn] = '=';
		memcpy(c + kn + 1, v, vn);
		c[kn + vn + 1] = 0;
		return c;
	}

	/* the block for 'argc' arguments and 'envc' environment entries */
	void allocate(int args, int envc)
	{
		argc = args;
		argv = (char **)malloc(sizeof(char *) * (size_t)(args + envc + 2));
		envp = argv + args + 1;
		argv[args] = nullptr;
		envp[envc] = nullptr;
	}

	/* the block for strings collected one by one, which it takes over */
	static Vectors of(std::vector<char *> const &args, std::vector<char *> const &envs)
	{
		Vectors v;
		v.allocate((int)args.size(), (int)envs.size());
		for (size_t i = 0; i < args.size(); i++) v.argv[i] = args[i];
		for (size_t i = 0; i < envs.size(); i++) v.envp[i] = envs[i];
		return v;
	}

	void release()
	{
		if (!owned || !argv)
			return;
		for (char **a = argv; *a; a++) free(*a);
		for (char **e = envp; *e; e++) free(*e);
		free(argv);
		argv = envp = nullptr;
	}

	std::vector<std::string> strings() const
	{
		std::vector<std::string> s;
		for (char **a = argv; a && *a; a++) s.push_back(std::string("arg:") + *a);
		for (char **e = envp; e && *e; e++) s.push_back(std::string("env:") + *e);
		return s;
	}
};
