/*
 * The start-up job, configuration text to argc, argv and envp, done by
 * vireon and by the established XML parsers on the same inputs. Before
 * anything is measured, every parser's vectors are checked against
 * vireon's; the run stops if one differs.
 */

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <bench/rows.h>
#include <bench/startup_inputs.h>

namespace {

/* the limit of reading: one pass over the text */
Vectors scan_with_memchr(char const *text, size_t len)
{
	benchmark::DoNotOptimize(memchr(text, 1, len));
	return Vectors { 0, nullptr, nullptr, false };
}

void run(benchmark::State &state, Builder build, std::string const *text)
{
	for (auto _ : state) {
		Vectors v = build(text->data(), text->size());
		benchmark::DoNotOptimize(v.argv);
		v.release();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text->size());
}

/* the limit of writing: only the allocations and copies of the final strings */
void output_alone(benchmark::State &state, std::vector<std::string> const *strings, std::string const *text)
{
	int args = 0;
	for (auto const &s : *strings) args += s.compare(0, 4, "arg:") == 0;
	int const envc = (int)strings->size() - args;

	for (auto _ : state) {
		Vectors v;
		v.allocate(args, envc);
		for (int i = 0; i < args; i++)
			v.argv[i] = Vectors::copy((*strings)[i].data() + 4, (*strings)[i].size() - 4);
		for (int i = 0; i < envc; i++)
			v.envp[i] = Vectors::copy((*strings)[args + i].data() + 4, (*strings)[args + i].size() - 4);
		benchmark::DoNotOptimize(v.argv);
		v.release();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text->size());
}

/* the inputs by name: every shape at every size, and the typical configuration */
std::vector<std::pair<std::string, std::string>> inputs()
{
	std::vector<std::pair<std::string, std::string>> all;
	for (auto const &shape : Startup_inputs::shapes())
		for (auto const &[size_name, size] : Startup_inputs::sizes())
			all.emplace_back(std::string(shape.name) + "/" + size_name, shape.make(size));
	all.emplace_back("typical/400B", Startup_inputs::typical());
	return all;
}

int register_all()
{
	static std::vector<std::string> texts;
	static std::vector<std::vector<std::string>> expected;
	texts.reserve(64);
	expected.reserve(64);

	for (auto &[input_name, input_text] : inputs()) {
		texts.push_back(std::move(input_text));
		std::string const *text = &texts.back();

		Vectors reference = build_with_vireon(text->data(), text->size());
		expected.push_back(reference.strings());
		reference.release();

		for (Row const &row : rows) {
			Vectors v = row.build(text->data(), text->size());
			if (v.strings() != expected.back()) {
				fprintf(stderr, "%s produced other vectors than vireon for %s\n",
				        row.name, input_name.c_str());
				exit(1);
			}
			v.release();
			benchmark::RegisterBenchmark((input_name + "/" + row.name).c_str(), run, row.build, text);
		}
		benchmark::RegisterBenchmark((input_name + "/memchr").c_str(), run, scan_with_memchr, text);
		benchmark::RegisterBenchmark((input_name + "/output_alone").c_str(), output_alone,
		                             &expected.back(), text);
	}
	return 0;
}

} // namespace


/* with --write-config=FILE, writes the 1 KB flat configuration used for
 * the whole-start measurement and exits */
int main(int argc, char **argv)
{
	for (int i = 1; i < argc; i++)
		if (!strncmp(argv[i], "--write-config=", 15)) {
			std::string const text = Startup_inputs::flat(1u << 10);
			FILE *f = fopen(argv[i] + 15, "w");
			if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0)
				return 1;
			return 0;
		}

	register_all();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
