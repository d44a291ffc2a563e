/*
 * The whole start of one program, measured by starting it over and over:
 * the program's main as a plain C++ executable, through a bare launcher
 * (bare_launcher.cc: what any launcher must do) and through ombrel-run,
 * each with the configuration's arguments and environment (and, for the
 * example's hello, again without a configuration). Every round starts
 * every variant once, in an order shuffled per round, so that the
 * machine's drifts fall on all alike; each start is timed from
 * posix_spawn to the end of wait4, whose usage gives its page faults.
 * Before anything is timed, every variant's output is checked against the
 * plain program's.
 *
 *   whole_start [OPTION]... CONFIG ROUNDS OUT.json
 *                                        times the variants, writes JSON
 *   whole_start [OPTION]... --commands CONFIG
 *                                        prints NAME<TAB>ENV_ARGS<TAB>COMMAND per
 *                                        variant in shell-quoted words, for
 *                                        counting and tracing tools: env ENV_ARGS
 *                                        COMMAND starts it as whole_start does
 *   whole_start --programs               prints the programs' names
 *
 *   --program=NAME       the program started (hello, or one of bench/qt)
 *   --ombrel-run=PATH    another launcher to time, such as an earlier build's
 *   --earlier=PATH       an earlier build's launcher timed beside this one's
 *   --isolate            ombrel-run --isolate timed too (with --qt-view for
 *                        a Qt program, which needs nothing else)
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

#include "programs.h"   /* written by the build: Program programs[] */

#if !defined(BARE_LAUNCHER) || !defined(OMBREL_RUN)
#error "the build names the launchers started"
#endif

namespace {

struct Variant
{
	std::string name;
	std::vector<std::string> argv;   /* argv[0] may differ from the file started */
	std::string file;
	std::vector<std::string> env;
	size_t reference;                /* the variant whose output this one's must be */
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

struct Launchers { std::string ombrel_run, earlier; bool isolate = false; };

std::vector<Variant> variants(Program const &program, char const *config_path, Launchers const &launchers)
{
	std::vector<std::string> args, env;
	configured(read_file(config_path), args, env);
	if (args.empty())
		args.push_back("vireon");

	std::string const config = config_path, component = program.component;
	std::vector<Variant> all = {
		{ "plain",         args, program.plain, env, 0, {}, {} },
		{ "bare launcher", { "bare_launcher", "--config", config, component }, BARE_LAUNCHER, env, 0, {}, {} },
		{ "ombrel-run",    { "ombrel-run", "--config", config, component }, launchers.ombrel_run, env, 0, {}, {} },
	};
	if (!launchers.earlier.empty())
		all.push_back({ "earlier ombrel-run", { "ombrel-run", "--config", config, component },
		                launchers.earlier, env, 0, {}, {} });
	if (launchers.isolate) {
		std::vector<std::string> isolated = { "ombrel-run", "--isolate", "--config", config, component };
		if (!strncmp(program.name, "qt-", 3))
			isolated.insert(isolated.begin() + 2, "--qt-view");
		all.push_back({ "ombrel-run --isolate", isolated, launchers.ombrel_run, env, 0, {}, {} });
	}
	if (program.without_configuration) {
		size_t const plain = all.size();
		all.push_back({ "plain, no configuration", { "vireon" }, program.plain, {}, plain, {}, {} });
		all.push_back({ "bare launcher, no configuration", { "bare_launcher", component }, BARE_LAUNCHER,
		                {}, plain, {}, {} });
		all.push_back({ "ombrel-run, no configuration", { "ombrel-run", component },
		                launchers.ombrel_run, {}, plain, {}, {} });
	}
	return all;
}

Program const *program_named(std::string const &name)
{
	for (Program const &p : programs)
		if (name == p.name)
			return &p;
	return nullptr;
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
	/* a timed start's messages were seen when its output was checked */
	if (ns)
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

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


/* the same output from every variant as from its reference, the plain program */
bool same_outputs(std::vector<Variant> &all, std::string const &scratch)
{
	std::vector<std::string> outputs;
	for (Variant &v : all) {
		if (!start(v, scratch.c_str())) {
			fprintf(stderr, "whole_start: %s failed\n", v.name.c_str());
			return false;
		}
		outputs.push_back(read_file(scratch.c_str()));
		if (outputs.back() != outputs[v.reference]) {
			fprintf(stderr, "whole_start: %s's output differs from the plain program's\n", v.name.c_str());
			return false;
		}
	}
	unlink(scratch.c_str());
	return true;
}

bool timed_rounds(std::vector<Variant> &all, int rounds)
{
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
				return false;
			}
			if (round >= 0) {
				all[i].ns.push_back(ns);
				all[i].faults.push_back(faults);
			}
		}
	}
	return true;
}

void print_commands(std::vector<Variant> const &all)
{
	for (Variant const &v : all) {
		printf("%s\t-i", v.name.c_str());
		for (std::string const &e : v.env)
			printf(" %s", quoted(e).c_str());
		printf("\t%s", quoted(v.file).c_str());
		for (size_t i = 1; i < v.argv.size(); i++)
			printf(" %s", quoted(v.argv[i]).c_str());
		printf("\n");
	}
}

} // namespace


int main(int argc, char **argv)
{
	Launchers launchers { OMBREL_RUN, "" };
	Program const *program = &programs[0];
	for (; argc > 1 && !strncmp(argv[1], "--", 2) && strcmp(argv[1], "--commands"); argc--, argv++) {
		if (!strncmp(argv[1], "--ombrel-run=", 13))
			launchers.ombrel_run = argv[1] + 13;
		else if (!strncmp(argv[1], "--earlier=", 10))
			launchers.earlier = argv[1] + 10;
		else if (!strcmp(argv[1], "--isolate"))
			launchers.isolate = true;
		else if (!strncmp(argv[1], "--program=", 10)) {
			program = program_named(argv[1] + 10);
			if (!program) {
				fprintf(stderr, "whole_start: no program '%s' (whole_start --programs lists them)\n", argv[1] + 10);
				return 2;
			}
		}
		else if (!strcmp(argv[1], "--programs")) {
			for (Program const &p : programs)
				printf("%s\n", p.name);
			return 0;
		}
		else
			break;
	}
	if (argc == 3 && !strcmp(argv[1], "--commands")) {
		print_commands(variants(*program, argv[2], launchers));
		return 0;
	}
	if (argc != 4) {
		fputs("usage: whole_start [--program=NAME] [--ombrel-run=PATH] [--earlier=PATH] [--isolate] CONFIG ROUNDS OUT.json\n"
		      "       whole_start [--program=NAME] [--ombrel-run=PATH] [--earlier=PATH] [--isolate] --commands CONFIG\n"
		      "       whole_start --programs\n", stderr);
		return 2;
	}
	std::vector<Variant> all = variants(*program, argv[1], launchers);
	if (!same_outputs(all, std::string(argv[3]) + ".out") || !timed_rounds(all, atoi(argv[2])))
		return 1;
	write_json(all, argv[3], atoi(argv[2]));
	return 0;
}
