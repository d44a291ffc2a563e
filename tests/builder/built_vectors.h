#pragma once

/*
 * Runs the builder over a configuration text through the host
 * environment and keeps everything it produced: the triple, the strings,
 * the log lines and the sizes of its allocations.
 */

#include <cstdlib>
#include <string>
#include <vector>

#include <builder/populate_args_and_env.h>
#include <gtest/gtest.h>

#include <support/alloc_counter.h>
#include <support/corpus_out.h>
#include <support/guarded_text.h>
#include <support/log_capture.h>

struct Built_vectors
{
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;

	std::vector<std::string>   args, envs, log;
	std::vector<unsigned long> sizes;  /* requested size of each allocation */

	/*
	 * The builder's output, built from 'config' (no configuration if
	 * null); 'failing' makes the builder's allocation of that number fail
	 */
	explicit Built_vectors(char const *config, unsigned long len = ~0ul,
	                       unsigned long failing = 0)
	{
		std::string const text = config ? std::string(config, len == ~0ul ? ::strlen(config) : len) : "";
		Guarded_text const guarded(text);
		if (config)
			save_to_corpus(text);
		Libc::Env env_with(guarded.start(), guarded.len());
		Libc::Env env_without;

		Log_capture const capture;
		{
			Alloc_counter::Scope const scope;
			if (failing)
				Alloc_counter::fail_at(failing);
			populate_args_and_env(config ? env_with : env_without, argc, argv, envp);
			unsigned long const n = scope.allocations();
			if (n > Alloc_counter::MAX_RECORDED)
				ADD_FAILURE() << n << " allocations, more than the counter records";
			for (unsigned long i = 0; i < n; i++)
				sizes.push_back(Alloc_counter::size_of(i));
		}
		log = capture.lines();

		for (int i = 0; argv && i < argc; i++)
			args.push_back(argv[i]);
		for (char **e = envp; e && *e; e++)
			envs.push_back(*e);
	}

	bool allocated() const { return !sizes.empty(); }

	~Built_vectors()
	{
		/* the component would keep these; the test gives them back */
		if (!allocated())
			return;
		for (char **a = argv; *a; a++) free(*a);
		for (char **e = envp; *e; e++) free(*e);
		free(argv);
	}
};
