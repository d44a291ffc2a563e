/*
 * The whole start of one program, measured by starting it over and over:
 * the example's main as a plain C++ executable, through a bare launcher
 * (bare_launcher.cc: what any launcher must do) and through ombrel-run,
 * each with the configuration's arguments and without a configuration.
 * Every round starts every variant once, in an order shuffled per round,
 * so that the machine's drifts fall on all alike; each start is timed
 * from posix_spawn to the end of wait4, whose usage gives its page faults.
 * Before anything is timed, every variant's output is checked against the
 * plain program's.
 *
 *   whole_start [--ombrel-run=PATH] CONFIG ROUNDS OUT.json
 *                                        times the variants, writes JSON; PATH
 *                                        is another launcher to time, such as
 *                                        an earlier build's
 *   whole_start --commands CONFIG        prints NAME<TAB>ENV_ARGS<TAB>COMMAND per
 *                                        variant in shell-quoted words, for
 *                                        counting and tracing tools: env ENV_ARGS
 *                                        COMMAND starts it as whole_start does
 */

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if !defined(PLAIN_PROGRAM) || !defined(BARE_LAUNCHER) || !defined(OMBREL_RUN) || !defined(COMPONENT)
#error "the build names the programs started"
#endif

namespace {

struct Variant
{
	std::string name;
	std::vector<std::string> argv;   /* argv[0] may differ from the file started */
	std::string file;
	std::vector<std::string> env;
	std::vector<long> ns, faults;
};

std::string read_file(char const *path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

/* the configuration as main receives it: the generated files hold plain values only */
void configured(std::string const &config, std::vector<std::string> &args, std::vector<std::string> &env)
{
	std::regex const arg("<arg value=\"([^\"]*)\"/>"), pair("<env key=\"([^\"]*)\" value=\"([^\"]*)\"/>");
	for (std::sregex_iterator i(config.begin(), config.end(), arg), end; i != end; ++i)
		args.push_back((*i)[1]);
	for (std::sregex_iterator i(config.begin(), config.end(), pair), end; i != end; ++i)
		env.push_back((*i)[1].str() + "=" + (*i)[2].str());
}

std::vector<Variant> variants(char const *config_path, std::string const &ombrel_run)
{
	std::vector<std::string> args, env;
	configured(read_file(config_path), args, env);
	if (args.empty())
		args.push_back("vireon");

	std::string const config = config_path;
	std::vector<Variant> all = {
		{ "plain",                  args, PLAIN_PROGRAM, env, {}, {} },
		{ "bare launcher",          { "bare_launcher", "--config", config, COMPONENT }, BARE_LAUNCHER, env, {}, {} },
		{ "ombrel-run",             { "ombrel-run", "--config", config, COMPONENT }, ombrel_run, env, {}, {} },
		{ "plain, no configuration",         { "vireon" }, PLAIN_PROGRAM, {}, {}, {} },
		{ "bare launcher, no configuration", { "bare_launcher", COMPONENT }, BARE_LAUNCHER, {}, {}, {} },
		{ "ombrel-run, no configuration",    { "ombrel-run", COMPONENT }, ombrel_run, {}, {}, {} },
	};
	return all;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
	std::vector<char *> p;
	for (std::string &s : strings)
		p.push_back(s.data());
	p.push_back(nullptr);
	return p;
}

/* starts the variant with its output on 'out'; false when it cannot be
 * started or does not exit with 0 */
bool start(Variant &v, char const *out, long *ns = nullptr, long *faults = nullptr)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);

	std::vector<char *> argv = pointers(v.argv), envp = pointers(v.env);
	timespec t0, t1;
	clock_gettime(CLOCK_MONOTONIC, &t0);
	pid_t pid;
	int const failed = posix_spawn(&pid, v.file.c_str(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (failed)
		return false;
	int status;
	rusage usage;
	if (wait4(pid, &status, 0, &usage) != pid)
		return false;
	clock_gettime(CLOCK_MONOTONIC, &t1);

	if (ns)
		*ns = (t1.tv_sec - t0.tv_sec) * 1000000000L + (t1.tv_nsec - t0.tv_nsec);
	if (faults)
		*faults = usage.ru_minflt + usage.ru_majflt;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string quoted(std::string const &s)
{
	std::string q = "'";
	for (char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

void write_json(std::vector<Variant> const &all, char const *path, int rounds)
{
	FILE *f = fopen(path, "w");
	if (!f)
		return;
	fprintf(f, "{ \"rounds\": %d, \"variants\": [\n", rounds);
	for (size_t i = 0; i < all.size(); i++) {
		auto list = [&] (std::vector<long> const &values) {
			for (size_t j = 0; j < values.size(); j++)
				fprintf(f, "%s%ld", j ? ", " : "", values[j]);
		};
		fprintf(f, "  { \"name\": \"%s\", \"ns\": [", all[i].name.c_str());
		list(all[i].ns);
		fprintf(f, "], \"faults\": [");
		list(all[i].faults);
		fprintf(f, "] }%s\n", i + 1 < all.size() ? "," : "");
	}
	fprintf(f, "] }\n");
	fclose(f);
}

} // namespace


int main(int argc, char **argv)
{
	std::string ombrel_run = OMBREL_RUN;
	if (argc > 1 && !strncmp(argv[1], "--ombrel-run=", 13)) {
		ombrel_run = argv[1] + 13;
		argc--;
		argv++;
	}
	if (argc == 3 && !strcmp(argv[1], "--commands")) {
		for (Variant const &v : variants(argv[2], ombrel_run)) {
			printf("%s\t-i", v.name.c_str());
			for (std::string const &e : v.env)
				printf(" %s", quoted(e).c_str());
			printf("\t%s", quoted(v.file).c_str());
			for (size_t i = 1; i < v.argv.size(); i++)
				printf(" %s", quoted(v.argv[i]).c_str());
			printf("\n");
		}
		return 0;
	}
	if (argc != 4) {
		fputs("usage: whole_start [--ombrel-run=PATH] CONFIG ROUNDS OUT.json\n"
		      "       whole_start [--ombrel-run=PATH] --commands CONFIG\n", stderr);
		return 2;
	}
	int const rounds = atoi(argv[2]);
	std::vector<Variant> all = variants(argv[1], ombrel_run);

	/* the same output from every variant of each pair, the plain program's */
	std::string const scratch = std::string(argv[3]) + ".out";
	std::string expected[2];
	for (size_t i = 0; i < all.size(); i++) {
		if (!start(all[i], scratch.c_str())) {
			fprintf(stderr, "whole_start: %s failed\n", all[i].name.c_str());
			return 1;
		}
		std::string const out = read_file(scratch.c_str());
		std::string &reference = expected[i / 3];
		if (i % 3 == 0)
			reference = out;
		else if (out != reference) {
			fprintf(stderr, "whole_start: %s's output differs from the plain program's\n",
			        all[i].name.c_str());
			return 1;
		}
	}
	unlink(scratch.c_str());

	std::vector<size_t> order(all.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = i;
	std::mt19937 shuffle(20);
	int const warm_up = 20;
	for (int round = -warm_up; round < rounds; round++) {
		std::shuffle(order.begin(), order.end(), shuffle);
		for (size_t i : order) {
			long ns, faults;
			if (!start(all[i], "/dev/null", &ns, &faults)) {
				fprintf(stderr, "whole_start: %s failed\n", all[i].name.c_str());
				return 1;
			}
			if (round >= 0) {
				all[i].ns.push_back(ns);
				all[i].faults.push_back(faults);
			}
		}
	}
	write_json(all, argv[3], rounds);
	return 0;
}
