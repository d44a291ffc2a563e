/*
 * Cost of the builder's whole job per byte of configuration, for each
 * family of hostile input, at sizes from 1 MB to 16 MB. A flat cost per
 * byte across the sizes means linear time.
 */

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <entry/startup.h>
#include <platform/host.h>

#include "hostile_inputs.h"

namespace {

void release(int argc, char **argv, char **envp)
{
	if (!argv || (!argv[0] && !envp[0] && envp == argv + 1 && argc == 0))
		return;
	for (char **a = argv; *a; a++) free(*a);
	for (char **e = envp; *e; e++) free(*e);
	free(argv);
}

void build_from(benchmark::State &state, Hostile::Family const &family)
{
	std::string const text = family.make((unsigned long)state.range(0) << 20);

	for (auto _ : state) {
		Libc::Env env(text.data(), text.size());
		int argc = 0;
		char **argv = nullptr, **envp = nullptr;
		populate_args_and_env(env, argc, argv, envp);
		benchmark::DoNotOptimize(argv);
		state.PauseTiming();
		release(argc, argv, envp);
		state.ResumeTiming();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

int register_families()
{
	/* messages about incomplete <env> nodes would only measure the terminal */
	Ombrel::Host::log_to(open("/dev/null", O_WRONLY | O_CLOEXEC));

	for (Hostile::Family const &family : Hostile::families())
		benchmark::RegisterBenchmark(("build/" + std::string(family.name)).c_str(),
		                             build_from, family)
			->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);
	return 0;
}

int const registered = register_families();

} // namespace

BENCHMARK_MAIN();
