/*
 * Cost of the builder's whole job per byte of configuration, for each
 * family of hostile input, at sizes from 1 MB to 16 MB. A flat cost per
 * byte across the sizes means linear time.
 */

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <platform/host.h>

#include <support/hostile_inputs.h>
#include <bench/vireon_job.h>

namespace {

void build_from(benchmark::State &state, Hostile::Family const &family)
{
	std::string const text = family.make((unsigned long)state.range(0) << 20);

	for (auto _ : state) {
		Vectors v = build_with_vireon(text.data(), text.size());
		benchmark::DoNotOptimize(v.argv);
		state.PauseTiming();
		v.release();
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
