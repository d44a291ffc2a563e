#pragma once

/* The start-up job by vireon: the builder through the host environment */

#include <builder/populate_args_and_env.h>

#include <bench/vectors.h>

inline Vectors build_with_vireon(char const *text, size_t len)
{
	Libc::Env env(text, len);
	Vectors v;
	populate_args_and_env(env, v.argc, v.argv, v.envp);
	/* the shared empty vector of an empty configuration is not ours to free */
	v.owned = v.argv && (v.argv[0] || v.envp[0] || v.envp != v.argv + 1);
	return v;
}
