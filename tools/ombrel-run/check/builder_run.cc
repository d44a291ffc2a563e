#include <cstdlib>
#include <new>
#include <string>

#include <builder/populate_args_and_env.h>
#include <entry/startup.h>
#include <platform/host.h>

#include <ombrel-run/check/builder_run.h>

namespace {

	/* the builder's log, caught whole: it is written under the log's lock,
	 * so running out of memory is told only when the lock is given back */
	struct Caught_log : Ombrel::Output
	{
		std::string all { };
		bool        out_of_memory = false;

		void out_string(char const *s, unsigned long len) override
		{
			try { all.append(s, len); }
			catch (std::bad_alloc const &) { out_of_memory = true; }
		}

		std::vector<std::string> lines() const
		{
			std::vector<std::string> lines;
			size_t pos = 0;
			for (size_t nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1)
				lines.push_back(all.substr(pos, nl - pos));
			return lines;
		}
	};
}


Builder_result run_builder(Ombrel::Xml_node const &config)
{
	Caught_log caught;
	Ombrel::Host::log_to(&caught);

	Libc::Env env(config);
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);

	Ombrel::Host::log_to(nullptr);
	if (caught.out_of_memory)
		throw std::bad_alloc();

	Builder_result r;
	r.log = caught.lines();
	/* the shared empty vectors of an empty configuration are not ours */
	if (argv && (argc > 0 || envp[0])) {
		/* the strings themselves are kept, not copied */
		size_t envc = 0;
		while (envp[envc])
			envc++;
		r.argv.reserve((size_t)argc);
		r.environ.reserve(envc);
		for (int i = 0; i < argc; i++)
			r.argv.adopt(argv[i]);
		for (size_t i = 0; i < envc; i++)
			r.environ.adopt(envp[i]);
		free(argv);
	}
	/* what the start-up gives main when no argument is configured */
	if (argc == 0) {
		r.argv.push_back(default_program_name);
		r.default_argv = true;
	}
	return r;
}
