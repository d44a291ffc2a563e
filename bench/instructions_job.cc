/*
 * The start-up job of one row on one input, for counting its
 * instructions with callgrind, which is exact and free of noise:
 *
 *   valgrind --tool=callgrind --toggle-collect=counted_jobs \
 *       instructions_job SHAPE SIZE ROW [REPEAT]
 *
 * counts only what runs inside 'counted_jobs': the job REPEAT times
 * (default 10), not the making of the input, not the first run (which
 * binds symbols and grows the heap) and not the release of the vectors.
 * SIZE is one of the benchmark's size names; the shape "typical" has one
 * size of its own, "400B". ROW is one of the start-up benchmark's rows.
 */

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <bench/rows.h>
#include <bench/startup_inputs.h>

extern "C" __attribute__((noinline))
void counted_jobs(Builder build, std::string const &text, std::vector<Vectors> &results)
{
	for (Vectors &v : results)
		v = build(text.data(), text.size());
}

int main(int argc, char **argv)
{
	static char const usage[] =
		"usage: instructions_job SHAPE SIZE ROW [REPEAT]\n"
		"Runs ROW's start-up job on the input SHAPE/SIZE once, then REPEAT times\n"
		"(default 10) inside counted_jobs, for callgrind --toggle-collect=counted_jobs;\n"
		"prints the input's bytes and REPEAT.\n";
	if (argc == 2 && !strcmp(argv[1], "--help")) {
		fputs(usage, stdout);
		return 0;
	}
	if (argc < 4 || argc > 5) {
		fputs(usage, stderr);
		return 2;
	}
	std::string const shape = argv[1], size = argv[2], row = argv[3];
	int const repeat = argc == 5 ? atoi(argv[4]) : 10;

	std::string text;
	if (shape == "typical" && size == "400B")
		text = Startup_inputs::typical();
	for (auto const &s : Startup_inputs::shapes())
		for (auto const &[size_name, bytes] : Startup_inputs::sizes())
			if (shape == s.name && size == size_name)
				text = s.make(bytes);

	Builder build = nullptr;
	for (Row const &r : rows)
		if (row == r.name)
			build = r.build;

	if (text.empty() || !build || repeat < 1) {
		fprintf(stderr, "instructions_job: no such shape, size or row, or a bad REPEAT\n");
		return 2;
	}

	std::vector<Vectors> warm(1);
	warm[0] = build(text.data(), text.size());
	warm[0].release();

	std::vector<Vectors> results((size_t)repeat);
	counted_jobs(build, text, results);
	for (Vectors &v : results)
		v.release();

	/* what the counted instructions are divided by */
	printf("%zu %d\n", text.size(), repeat);
	return 0;
}
