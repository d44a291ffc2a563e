#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <builder/populate_args_and_env.h>
#include <entry/startup.h>
#include <platform/host.h>

#include <ombrel-run/check/builder_run.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/read_all.h>

namespace {

	std::vector<std::string> lines_of(int fd)
	{
		/* what the builder wrote, from the start; a failed read keeps what came before */
		std::string all;
		off_t const size = lseek(fd, 0, SEEK_END);
		if (size == 0)
			return { };
		/* room for the end to be read within it too: none is cleared beyond */
		if (size > 0)
			all.reserve((size_t)size + 1);
		if (lseek(fd, 0, SEEK_SET) == 0)
			read_all(fd, all);

		std::vector<std::string> lines;
		size_t pos = 0;
		for (size_t nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1)
			lines.push_back(all.substr(pos, nl - pos));
		return lines;
	}
}


Builder_result run_builder(char const *text, unsigned long len, int log_fd)
{
	/* without a memory file the lines go where the log goes */
	Fd const capture(memfd_create("ombrel-run-check-log", MFD_CLOEXEC));
	Ombrel::Host::log_to(capture.valid() ? capture.get() : log_fd);

	Libc::Env env(text, len);
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);

	Ombrel::Host::log_to(log_fd);

	Builder_result r;
	if (capture.valid())
		r.log = lines_of(capture.get());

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
