/*
 * Cost of 'ombrel-run --check's analysis of a 1 MB configuration against
 * the builder's own job on the same text, for each shape users write and
 * for one full of mistakes. The check runs the builder itself, so its
 * ratio to the job is at least 1; the target is at most 3. The run rows
 * are the lighter check of every normal start. The hostile
 * families at 1 and 4 MB show that the check, which every start runs,
 * stays linear: the same bytes per second at both sizes.
 *
 *   build-bench/bench/check_bench [--benchmark_min_time=SECONDS]
 */

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <ombrel-run/check/check_configuration.h>
#include <platform/host.h>

#include <support/hostile_inputs.h>
#include <bench/startup_inputs.h>
#include <bench/vireon_job.h>

namespace {

int quiet_log = -1;

/* a warning for every child: misspelt, unquoted, nested, duplicated */
std::string mistakes(unsigned long size)
{
	return Startup_inputs::config(size, [] (unsigned long i) {
		std::string const n = std::to_string(i);
		switch (i % 5) {
		case 0:  return "  <Arg value=\"--option-" + n + "\"/>\n";
		case 1:  return "  <arg value=--option-" + n + "/>\n";
		case 2:  return "  <vfs><arg value=\"inner-" + n + "\"/></vfs>\n";
		case 3:  return "  <env key=\"KEY\" value=\"" + n + "\"/>\n";
		default: return "  <arg value=\"a &amp; " + n + "\"/>\n";
		}
	});
}

void build(benchmark::State &state, std::string const &text)
{
	for (auto _ : state) {
		Vectors v = build_with_vireon(text.data(), text.size());
		benchmark::DoNotOptimize(v.argv);
		v.release();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

/* what --check does, or with 'limits' what a normal run does */
void check(benchmark::State &state, std::string const &text, Check_limits limits)
{
	for (auto _ : state) {
		Check_report report = check_configuration("bench.xml", text.data(), text.size(), limits);
		benchmark::DoNotOptimize(report.argv.size());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

int register_rows()
{
	/* messages about incomplete <env> nodes would only measure the terminal */
	quiet_log = open("/dev/null", O_WRONLY | O_CLOEXEC);
	Ombrel::Host::log_to(quiet_log);

	static std::vector<std::pair<std::string, std::string>> texts;
	for (Startup_inputs::Shape const &shape : Startup_inputs::shapes())
		texts.emplace_back(shape.name, shape.make(1ul << 20));
	texts.emplace_back("mistakes", mistakes(1ul << 20));

	for (Hostile::Family const &family : Hostile::families())
		for (unsigned long mb : { 1ul, 4ul })
			texts.emplace_back(std::string("hostile_") + family.name + "/" + std::to_string(mb),
			                   family.make(mb << 20));

	for (auto const &[name, text] : texts) {
		std::string const row = name.find('/') == std::string::npos ? name + "/1MB" : name + "MB";
		benchmark::RegisterBenchmark(("build/" + row).c_str(), build, text)
			->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("check/" + row).c_str(), check, text, Check_limits { })
			->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("run/" + row).c_str(), check, text,
		                             Check_limits { false, 50 })
			->Unit(benchmark::kMillisecond);
	}
	return 0;
}

int const registered = register_rows();

} // namespace

BENCHMARK_MAIN();
