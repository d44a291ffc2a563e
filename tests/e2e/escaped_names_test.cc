/*
 * Names the launcher did not choose (the configuration's file, the log's,
 * a bind's source, the component, an unknown option) are escaped in every
 * message and in --check text as configuration bytes are: a name holding
 * ESC, CR and LF can neither drive the terminal nor add a line that looks
 * like the launcher's own.
 */

#include <sstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/isolation.h>
#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

/* clears the screen, goes back to the line's start, then forges a line */
std::string const evil    = "evil\x1b[2J\r\nombrel-run: fake.xml";
std::string const escaped = "evil\\x1b[2J\\r\\nombrel-run: fake.xml";
/* ... and one for where a colon ends the name (a bind's SRC), which rings the bell too */
std::string const evil_src    = "src\x1b[2J\a\r\nombrel-run fake";
std::string const escaped_src = "src\\x1b[2J\\x07\\r\\nombrel-run fake";

struct Name_case
{
	char const              *name;
	std::vector<std::string> args;     /* EVIL stands for the name */
	char const              *config;   /* the text of a file named EVIL, or null */
	int                      status;
	char const              *expected; /* on standard error, or standard output for --check */
	bool                     make_src = false;  /* a directory named SRC_EVIL */
};

Name_case const name_cases[] = {
	{ "run_warning",  { "--config", "EVIL", "COMPONENT" }, "<config><ag/></config>", 0,
	  "ombrel-run: ESCAPED:1:9: warning: <ag> takes no slot" },
	{ "strict",       { "--strict", "--config", "EVIL", "COMPONENT" }, "<config><ag/></config>", 125,
	  "ombrel-run: ESCAPED: error: not started" },
	{ "malformed",    { "--config", "EVIL", "COMPONENT" }, "<config", 125, "ombrel-run: ESCAPED:1:1: error: " },
	{ "check_text",   { "--check", "--config", "EVIL" }, "<config><ag/></config>", 1,
	  "ESCAPED:1:1: <config> is the configuration\nESCAPED:1:9: <ag> takes no slot" },
	{ "unreadable",   { "--config", "EVIL", "COMPONENT" }, nullptr, 125,
	  "ombrel-run: cannot read configuration 'ESCAPED': No such file or directory" },
	{ "log_file",     { "--log", "no-dir/EVIL", "COMPONENT" }, nullptr, 125,
	  "ombrel-run: cannot open log file 'no-dir/ESCAPED'" },
	{ "bind_source",  { "--bind", "EVIL:/vireon-names/x", "COMPONENT" }, nullptr, 125, "ESCAPED" },
	{ "component",    { "./EVIL" }, nullptr, 127, "ombrel-run: './ESCAPED': No such file or directory" },
	{ "isolated_component", { "--isolate", "./EVIL" }, nullptr, 127,
	  "ombrel-run: './ESCAPED': No such file or directory" },
	{ "option",       { "--EVIL", "COMPONENT" }, nullptr, 125, "ombrel-run: unknown option '--ESCAPED'" },
	/* under --isolate: the launcher's side, the part inside bubblewrap, --check's view */
	{ "isolate_component", { "--isolate", "./EVIL" }, nullptr, 127,
	  "ombrel-run: './ESCAPED': No such file or directory" },
	{ "isolate_bind_source", { "--isolate", "--bind", "SRC_EVIL:/srv/x", "COMPONENT" }, nullptr, 125,
	  "SRC_ESCAPED': No such file or directory" },
	{ "isolate_destination", { "--isolate", "--bind", "/tmp:/proc/EVIL", "COMPONENT" }, nullptr, 125,
	  "ombrel-run: --bind destination '/proc/ESCAPED' lies under /proc" },
	{ "isolated_part", { "--isolate", "./EVIL" }, "not a shared object", 126, "/ESCAPED" },
	{ "isolate_check_view", { "--check", "--isolate", "--bind", "SRC_EVIL:/srv/x", "--config", "EVIL" },
	  "<config/>", 0, "SRC_ESCAPED' of the host, writable\n", true },
};

std::string replaced(std::string s, std::string const &from, std::string const &to)
{
	for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
		s.replace(at, from.size(), to);
	return s;
}

class Escaped_name : public testing::TestWithParam<Name_case> { };

} // namespace


TEST_P(Escaped_name, injects_no_line_and_no_control_code)
{
	Name_case const &c = GetParam();
	std::string why;
	if (!c.args.empty() && c.args[0] == "--isolate" && !isolation_available(why))
		GTEST_SKIP() << why;
	Scratch_dir const dir("names");
	if (c.config)
		dir.write(evil, c.config);
	if (c.make_src)
		mkdir((dir.path + "/" + evil_src).c_str(), 0755);

	std::vector<std::string> args { OMBREL_RUN };
	for (std::string const &a : c.args)
		args.push_back(replaced(replaced(replaced(a, "SRC_EVIL", evil_src), "EVIL", evil), "COMPONENT",
		                        REPORT_COMPONENT));
	Process_result const r = run_process(args, "", {}, dir.path);

	EXPECT_EQ(r.status, c.status) << r.err;
	std::string const &told = std::string(c.args[0]) == "--check" ? r.out : r.err;
	EXPECT_NE(told.find(replaced(replaced(c.expected, "SRC_ESCAPED", escaped_src), "ESCAPED", escaped)),
	          std::string::npos) << told;

	for (std::string const *output : { &r.out, &r.err }) {
		EXPECT_EQ(output->find_first_of("\x1b\r\a"), std::string::npos) << *output;
		std::istringstream lines(*output);
		for (std::string line; std::getline(lines, line); )
			EXPECT_NE(line.rfind("ombrel-run: fake.xml", 0), 0u) << "a forged line: " << *output;
	}
}

INSTANTIATE_TEST_SUITE_P(Table, Escaped_name, testing::ValuesIn(name_cases),
	[] (auto const &info) { return std::string(info.param.name); });
