/*
 * End to end: ombrel-run starts real components through vireon.lib.so,
 * as a user would, and the tests read what main received.
 */

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/printable.h>
#include <support/process.h>
#include <support/scratch_dir.h>
#include <support/readable_by_others.h>
#include <e2e/check_prediction.h>

namespace {

// The tables further down are built from these strings during static initialisation, which runs in
// file order within one source file. launcher, report and warn must therefore stay above
// config_cases and refusal_cases.
std::string const launcher   = OMBREL_RUN;
std::string const report     = REPORT_COMPONENT;
std::string const plugin_dst = "/qt/plugins/platforms/libqombrel.lib.so";

// The three tabs and 17 blanks are part of the message: 39 + 3 + 17 + 22 characters and the
// newline make the 82 bytes that the plug-in test counts.
std::string const plugin_error =
	"Could not find 'initialize_qpa_plugin' \t\t\t                 function in QPA plugin\n";

/* a file in the test's own scratch directory */
struct Temp_file
{
	// Members are initialised in the order of their declaration, and path comes from dir.write(),
	// so dir has to stay first.
	Scratch_dir const dir { "e2e" };
	std::string const path;

	// The default name matters to one refusal case, which looks for "config.xml" in the loader's
	// message.
	explicit Temp_file(std::string const &content, std::string const &name = "config.xml")
	: path(dir.write(name, content)) { }
};

std::string read_file(std::string const &path)
{
	// Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty
	// string, so a missing log shows up as a failed comparison.
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}

Process_result run(std::vector<std::string> args, std::string const &input = "",
                   std::vector<std::string> const &env = {})
{
	// args is taken by value so that the launcher can be put in front without changing the
	// caller's list.
	args.insert(args.begin(), launcher);
	return run_process(args, input, env);
}

/* 'text' with every "CONFIG" replaced by 'path' */
std::string with_path(std::string text, std::string const &path)
{
	// Each search starts again at the beginning, so the loop ends only if 'path' does not itself
	// contain "CONFIG".
	for (size_t at; (at = text.find("CONFIG")) != std::string::npos; )
		text.replace(at, 6, path);
	return text;
}

// What a run gave, together with the path needed to complete the expected messages. The Temp_file
// behind the path is local to run_report(), so use the path as text and do not open it.
struct Report_run
{
	Process_result result;
	std::string    path;   /* of the configuration file */
};

Report_run run_report(std::string const &config)
{
	Temp_file const file(config);
	// The braces are evaluated from left to right and file lives until the result is built, so the
	// configuration is there for the whole run.
	return { run({ "--config", file.path, report }), file.path };
}

// Line and column follow directly, both counted from 1. The root tag <config> takes 8 characters,
// so its first sub-node on the same line is at "1:9", and after a 6 character <env/> the next one
// is at "1:15".
std::string const warn = "ombrel-run: CONFIG:";

// One configuration and all that a run with it must produce. The table serves two tests, so a new
// entry is checked both against the texts here and against what --check predicts.
struct Config_case
{
	std::string text;
	// The line "one block" belongs in the expected output of the cases in which an <arg> with a
	// value takes a slot. Cases with <env> alone, or with no slot at all, do not have it.
	std::string out;     /* exact standard output of the report component */
	std::string err;     /* exact standard error: warnings, then the log; "CONFIG" names the file */
	// The component's own exit status has to come through the launcher: the case that sets
	// EXIT_STATUS=3 expects 3 here.
	int         status = 0;
};

PRINT_CASE_BY_TEXT(Config_case)

Config_case const config_cases[] = {
	{ "<config/>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\n", "" },

	{ "<config>\n  <arg value=\"-v\"/>\n  <!-- c -->\n  <env key=\"LANG\" value=\"C\"/>\n</config>\n",
	  "argc=1\nargv[0]=-v\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=LANG=C\nenviron[1]=null\none block\n", "" },

	{ "<config><arg value=\"-v\"/><arg value=\"x\"/></config>",
	  "argc=2\nargv[0]=-v\nargv[1]=x\nargv[2]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\none block\n", "" },

	{ "<config><env key=\"A\" value=\"1\"/><env key=\"B\" value=\"two words\"/></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=A=1\nenviron[1]=B=two words\nenviron[2]=null\n", "" },

	{ "<config><env/><arg/><env key=\"K\" value=\"1\"/><arg value=\"a\"/>"
	  "<env key=\"L\" value=\"2\"/><env key=\"M\"/></config>",
	  "argc=1\nargv[0]=a\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=K=1\nenviron[1]=L=2\nenviron[2]=null\none block\n",
	  warn + "1:9: warning: <env> has no 'key' and no 'value' attribute and takes no environ slot; "
	  "write <env key=\"...\" value=\"...\"/>\n"
	  + warn + "1:15: warning: <arg> has no 'value' attribute and takes no argv slot; write <arg value=\"...\"/>\n"
	  + warn + "1:85: warning: <env> has no 'value' attribute and takes no environ slot; "
	  "write <env key=\"...\" value=\"...\"/>\n"
	  "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n"
	  "<env> node lacks 'value' attribute\n" },

	{ "<config><Arg value=\"x\"/><args value=\"x\"/><ar value=\"x\"/><ENV key=\"A\" value=\"1\"/>"
	  "<sub><arg value=\"nested\"/></sub></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\n",
	  warn + "1:9: warning: <Arg> takes no slot: element names compare exactly; did you mean <arg>?\n"
	  + warn + "1:25: warning: <args> takes no slot: element names compare exactly; did you mean <arg>?\n"
	  + warn + "1:42: warning: <ar> takes no slot: element names compare exactly; did you mean <arg>?\n"
	  + warn + "1:57: warning: <ENV> takes no slot: element names compare exactly; did you mean <env>?\n"
	  + warn + "1:86: warning: <arg> inside <sub> at 1:81 is not a direct sub-node of the "
	  "configuration and takes no slot\n" },

	{ "<config><arg value=\"a\"/><x></y><arg value=\"b\"/></config>",
	  "argc=1\nargv[0]=a\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\none block\n",
	  warn + "1:25: warning: the walk over the sub-nodes ends at <x>, which is not a well-formed "
	  "element (at 1:28, the end tag </y> does not match <x> opened at 1:25): the 1 element after "
	  "it is not read\n" },

	{ "<config><arg value=\"a b &amp; &lt; ' > \xc3\xa4\"/><arg value=\"\"/></config>",
	  "argc=2\nargv[0]=a b &amp; &lt; ' > \xc3\xa4\nargv[1]=\nargv[2]=null\nargv[0] writable=yes\n"
	  "envp is environ=yes\nenviron[0]=null\none block\n",
	  warn + "1:9: warning: argv[0] is \"a b &amp; &lt; ' > \\xc3\\xa4\": entity references arrive "
	  "as written, not decoded; write the characters themselves\n" },

	{ "<config><env key=\"EXIT_STATUS\" value=\"3\"/></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=EXIT_STATUS=3\nenviron[1]=null\n", "", 3 },

	{ "<?xml version=\"1.0\"?>\n<!-- leading comment -->\n<config>"
	  "<env value=\"1\" key=\"A\" key=\"B\"/><arg value=\"x\" value=\"y\"/></config>",
	  "argc=1\nargv[0]=y\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=AB=1\nenviron[1]=null\none block\n",
	  warn + "3:9: warning: 'key' is given 2 times: their texts are joined\n"
	  + warn + "3:41: warning: 'value' is given 2 times: the last one wins\n" },
};

// The fixture is shared by both tests below, so each runs once per entry of config_cases.
class Configuration : public testing::TestWithParam<Config_case> { };

} // namespace

// All comparisons are exact, so one additional warning or log line fails the case. The path of the
// scratch file differs between runs and is filled into the expected text afterwards.
TEST_P(Configuration, main_sees_what_the_configuration_says)
{
	Config_case const &c = GetParam();
	Report_run const run = run_report(c.text);
	Process_result const &r = run.result;
	EXPECT_EQ(r.out, c.out);
	EXPECT_EQ(r.err, with_path(c.err, run.path));
	EXPECT_EQ(r.status, c.status);
}

TEST_P(Configuration, check_predicts_what_main_sees)
{
	// Just the text of the case is used here. The expected output in the table plays no part, so
	// this test can fail while the one above passes, and the other way round.
	Temp_file const file(GetParam().text);
	Agreement const a = check_agrees_with_component(launcher, report, file.path);
	EXPECT_TRUE(a.agrees) << a.why;
}

// Without a name function googletest numbers the cases, so inserting an entry in the middle of the
// table renames those after it.
INSTANTIATE_TEST_SUITE_P(Table, Configuration, testing::ValuesIn(config_cases));


TEST(Launcher, without_configuration_environ_is_empty)
{
	// HOST_MARK is set for the launcher alone. If its environment were passed on, environ[0] would
	// not be null.
	Process_result const r = run({ report }, "", { "HOST_MARK=launcher" });
	EXPECT_EQ(r.out, "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\n"
	                 "envp is environ=yes\nenviron[0]=null\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

/* C code walks environ without asking whether it is null */
TEST(Launcher, without_configuration_a_c_component_walks_environ)
{
	Process_result const r = run({ WALK_ENVIRON_COMPONENT });
	EXPECT_EQ(r.out, "0 entries\n");
	EXPECT_EQ(r.status, 0);

	// The second run shows that the component does count what it finds, so the "0 entries" above
	// means an empty environ and not a walk that sees nothing.
	Temp_file const config("<config><env key=\"A\" value=\"1\"/></config>");
	EXPECT_EQ(run({ "--config", config.path, WALK_ENVIRON_COMPONENT }).out, "A=1\n1 entries\n");
}

TEST(Launcher, configuration_from_standard_input)
{
	// With "-" as the file, the launcher reads the configuration from the second argument of
	// run(), which becomes its standard input.
	Process_result const r = run({ "--config", "-", report },
	                             "<config><arg value=\"from-stdin\"/></config>");
	EXPECT_NE(r.out.find("argv[0]=from-stdin\n"), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 0);
}

TEST(Launcher, option_with_equals_sign)
{
	Temp_file const file("<config><arg value=\"eq\"/></config>");
	Process_result const r = run({ "--config=" + file.path, report });
	EXPECT_NE(r.out.find("argv[0]=eq\n"), std::string::npos) << r.out;
}

TEST(Launcher, log_file_receives_the_messages)
{
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	// Each Temp_file has a directory of its own. The old content is there so that the exact
	// comparison at the end fails if the launcher appends to the log instead of replacing it.
	Temp_file const log("stale content that must go\n", "log.txt");

	/* the warning, which the system's log does not hold, goes to standard error */
	Process_result const r = run({ "--config", config.path, "--log", log.path, report });
	EXPECT_EQ(r.err, with_path(warn + "1:9: warning: <env> has no 'key' and no 'value' attribute "
	                           "and takes no environ slot; write <env key=\"...\" value=\"...\"/>\n",
	                           config.path));
	EXPECT_EQ(r.status, 0);
	// One empty <env/> gives a single warning from the launcher but two log messages, one for each
	// absent attribute.
	EXPECT_EQ(read_file(log.path),
	          "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n");
}


TEST(Launcher, log_dash_is_standard_error)
{
	// mkdtemp() writes the final name over the X characters, so this must be a writable array and
	// not a string literal.
	char dir[] = "/tmp/vireon-e2e-XXXXXX";
	std::string const cwd = mkdtemp(dir);
	Temp_file const config("<config><arg value=\"x\"/><env key=\"A\"/></config>");

	// env -C changes to the new, empty directory before it starts the launcher. A log wrongly
	// opened under the name "-" would land there, where the check below finds it.
	std::vector<std::string> const args = { "/usr/bin/env", "-C", cwd, launcher,
	                                        "--config", config.path, "--log", "-", report };
	Process_result const r = run_process(args);
	EXPECT_EQ(r.status, 0) << r.err;
	// The newline in front requires the log message to start a line of its own, after the warning
	// that precedes it.
	EXPECT_NE(r.err.find("\n<env> node lacks 'value' attribute\n"), std::string::npos) << r.err;

	struct stat st;
	EXPECT_NE(stat((cwd + "/-").c_str(), &st), 0) << "a file named '-' was made";
	// rmdir() removes empty directories only, so a stray file would also keep the directory in
	// place.
	rmdir(cwd.c_str());
}

TEST(Launcher, a_normal_run_shows_fifty_warnings_and_counts_the_rest)
{
	std::string text = "<config>\n";
	for (int i = 0; i < 60; i++)
		text += "<Arg value=\"x\"/>\n";
	Temp_file const config(text + "</config>\n");

	Process_result const r = run({ "--config", config.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	size_t lines = 0;
	for (char c : r.err)
		lines += c == '\n';
	// Fifty warnings and the line that counts the other ten. <Arg> adds nothing to the log, which
	// would otherwise be counted here too.
	EXPECT_EQ(lines, 51u) << r.err;
	EXPECT_NE(r.err.find("ombrel-run: " + config.path + ":51:1: warning: <Arg> takes no slot"), std::string::npos);
	EXPECT_EQ(r.err.find(":52:1: warning:"), std::string::npos);
	EXPECT_NE(r.err.find("ombrel-run: " + config.path + ": warning: 10 more warnings not shown; "
	                     "--check shows them all\n"), std::string::npos) << r.err;

	/* --check shows them all, and --strict counts them all */
	Process_result const check = run({ "--check", "--config", config.path });
	EXPECT_NE(check.out.find("\n60 warnings\n"), std::string::npos);
	// With --strict the warnings stop the start, and the status is the launcher's own 125 instead
	// of the component's.
	EXPECT_EQ(run({ "--strict", "--config", config.path, report }).status, 125);
}

TEST(Launcher, check_loads_no_component)
{
	Temp_file const config("<config><arg value=\"x\"/></config>");
	// The component does not exist. Without --check such a path ends with status 127, so status 0
	// shows that it was not even opened.
	Process_result const r = run({ "--check", "--config", config.path, "/nonexistent/component.lib.so" });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	EXPECT_NE(r.out.find("  argv[0] = \"x\"\n"), std::string::npos) << r.out;
}

TEST(Launcher, check_of_an_unreadable_configuration)
{
	Process_result const text = run({ "--check", "--config", "/nonexistent/config.xml" });
	EXPECT_EQ(text.status, 125);
	EXPECT_NE(text.err.find("cannot read configuration '/nonexistent/config.xml'"), std::string::npos);

	/* JSON readers get their document all the same */
	Process_result const json = run({ "--check", "--json", "--config", "/nonexistent/config.xml" });
	EXPECT_EQ(json.status, 125);
	// parse() throws on anything that is not one whole JSON document, and at() throws on an absent
	// key, so either fails the test. The message inside the document leaves out the path that the
	// plain text names.
	nlohmann::json const doc = nlohmann::json::parse(json.out);
	EXPECT_EQ(doc.at("status"), 125);
	EXPECT_EQ(doc.at("diagnostics").at(0).at("severity"), "error");
	EXPECT_EQ(doc.at("diagnostics").at(0).at("message"), "cannot read: No such file or directory");
}


namespace {

// One way to call the launcher wrongly. The statuses in the table follow a scheme: 125 when the
// launcher itself refuses its options, configuration or binds, 126 when the component is there but
// cannot be started, and 127 when it does not exist.
struct Refusal_case
{
	std::string              text;   /* name of the case */
	std::vector<std::string> args;
	// Content with a NUL byte needs the std::string constructor that takes a length, or it would
	// end at the NUL. "<config>", newline, tab, NUL and "</config>" make 8 + 1 + 1 + 1 + 9 = 20
	// bytes.
	std::string              config; /* written to a file named by "CONFIG" in args */
	int                      status;
	// A part of standard error, not all of it; "CONFIG" is replaced here too. Columns count from
	// 1: after <config> and 20000 blanks the next element is at 8 + 20000 + 1 = 20009.
	std::string              message;
};

PRINT_CASE_BY_TEXT(Refusal_case)

Refusal_case const refusal_cases[] = {
	{ "empty configuration",   { "--config", "CONFIG", report }, "", 125,
	  "ombrel-run: CONFIG: error: the text is empty\n" },
	{ "no element",            { "--config", "CONFIG", report }, "just text", 125,
	  "ombrel-run: CONFIG:1:1: error: the text holds no XML element\n" },
	{ "end tag first",         { "--config", "CONFIG", report }, "\n</config>", 125,
	  "ombrel-run: CONFIG:2:1: error: the text begins with the end tag </config>, not with an element\n" },
	{ "unclosed root",         { "--config", "CONFIG", report }, "<config>\n<arg value=\"x\"/>", 125,
	  "ombrel-run: CONFIG:1:1: error: <config> is not closed\n" },
	{ "unclosed inner element", { "--config", "CONFIG", report }, "<config>\n  <vfs><dir>\n</config>", 125,
	  "ombrel-run: CONFIG:3:1: error: the end tag </config> does not match <dir> opened at 2:8, "
	  "so <config> opened at 1:1 is not closed\n" },
	{ "misnamed end tag",      { "--config", "CONFIG", report }, "<config>\n<env key=\"A\">\n</config>", 125,
	  "ombrel-run: CONFIG:3:1: error: the end tag </config> does not match <env> opened at 2:1, "
	  "so <config> opened at 1:1 is not closed\n" },
	{ "misnamed root end tag", { "--config", "CONFIG", report }, "<config>\n<arg value=\"x\"/>\n</confg>", 125,
	  "ombrel-run: CONFIG:3:1: error: the end tag </confg> does not match <config> opened at 1:1\n" },
	{ "unclosed quote",        { "--config", "CONFIG", report }, "<config>\n<arg value=\"x/>\n</config>", 125,
	  "ombrel-run: CONFIG:2:12: error: the double quote is never closed, so <config> opened at 1:1 "
	  "is not closed\n" },
	{ "NUL in the content",    { "--config", "CONFIG", report }, std::string("<config>\n\t\0</config>", 20), 125,
	  "ombrel-run: CONFIG:2:2: error: a NUL byte ends the text inside <config> opened at 1:1\n" },
	/* open elements far apart, whose distances take several bytes to keep */
	{ "unclosed far inside",   { "--config", "CONFIG", report },
	  "<config>" + std::string(20000, ' ') + "<a>" + std::string(300, ' ') + "<b></b>", 125,
	  "ombrel-run: CONFIG:1:20009: error: <a> opened at 1:20009 is not closed, so <config> opened at 1:1 "
	  "is not closed either\n" },
	{ "closed far inside",     { "--config", "CONFIG", report },
	  "<config>" + std::string(20000, ' ') + "<a>" + std::string(300, ' ') + "</a>", 125,
	  "ombrel-run: CONFIG:1:1: error: <config> is not closed\n" },
	{ "from standard input",   { "--config", "-", report }, "", 125,
	  "ombrel-run: standard input: error: the text is empty\n" },
	{ "unreadable config",     { "--config", "/nonexistent/config.xml", report }, "", 125,
	  "cannot read configuration '/nonexistent/config.xml': No such file or directory" },
	{ "endless zeros",         { "--config", "/dev/zero", report }, "", 125,
	  "cannot read configuration '/dev/zero': is a character device, not a file, a pipe or a terminal" },
	{ "endless random bytes",  { "--config", "/dev/urandom", report }, "", 125,
	  "cannot read configuration '/dev/urandom': is a character device" },
	{ "bind onto a symlink",   { "--bind", "/tmp:/dev/stdin", report }, "", 125,
	  "--bind destination '/dev/stdin': '/dev/stdin' is a symbolic link" },
	{ "ro-bind without colon", { "--ro-bind", "/tmp", report }, "", 125, "--ro-bind '/tmp': expected SRC:DST" },
	{ "bind through '..'",     { "--bind", "/tmp:/qt/../etc", report }, "", 125, "must not contain '..'" },
	{ "unknown option",        { "--verbose", report }, "", 125, "unknown option '--verbose'" },
	{ "missing component",     { "--config", "CONFIG" }, "<c/>", 125, "missing COMPONENT" },
	{ "no arguments",          { }, "", 125, "missing COMPONENT" },
	{ "option without value",  { "--config" }, "", 125, "option '--config' needs a value" },
	{ "json without check",    { "--json", "--config", "CONFIG", report }, "<c/>", 125,
	  "option '--json' needs '--check'" },
	{ "check without config",  { "--check" }, "", 125, "option '--check' needs '--config FILE'" },
	{ "config twice",          { "--config", "CONFIG", "--config", "CONFIG", report }, "<c/>", 125,
	  "option '--config' given twice" },
	{ "argument after component", { report, "--fullscreen" }, "", 125,
	  "unexpected argument '--fullscreen' after COMPONENT" },
	{ "unwritable log",        { "--log", "/nonexistent/dir/log", report }, "", 125,
	  "cannot open log file '/nonexistent/dir/log'" },
	{ "bind without colon",    { "--bind", "/tmp", report }, "", 125, "expected SRC:DST" },
	{ "bind relative target",  { "--bind", "/tmp:qt", report }, "", 125, "is not an absolute path" },
	{ "bind missing source",   { "--bind", "/nonexistent:/qt/x", report }, "", 125,
	  "--bind source '/nonexistent'" },
	{ "bind onto root",        { "--bind", "/tmp:/", report }, "", 125, "must not be '/'" },
	{ "nonexistent component", { "/nonexistent/component.lib.so" }, "", 127,
	  "'/nonexistent/component.lib.so': No such file or directory" },
	{ "component is a directory", { "/tmp" }, "", 126, "is a directory" },
	{ "no entry point",        { NO_ENTRY_COMPONENT }, "", 126,
	  "has no entry point Libc::Component::construct(Libc::Env&)" },
	{ "unresolved symbol",     { UNRESOLVED_COMPONENT }, "", 126,
	  "undefined symbol: function_that_nothing_defines" },
	{ "main not exported",     { HIDDEN_MAIN_COMPONENT }, "", 126,
	  "hidden_main.lib.so' does not export main, which vireon.lib.so calls: "
	  "a component's main must be exported" },
	{ "not a shared object",   { "--config", "CONFIG", "CONFIG" }, "<c/>", 126, "config.xml" },
};

class Refusal : public testing::TestWithParam<Refusal_case> { };

} // namespace

TEST_P(Refusal, says_what_is_wrong_and_starts_nothing)
{
	Refusal_case const &c = GetParam();
	// The file is written for every case, also for those whose arguments do not mention it. A case
	// with an empty config and "CONFIG" in its arguments tests an empty file.
	Temp_file const config(c.config);

	std::vector<std::string> args = c.args;
	// Only an argument that is exactly "CONFIG" is replaced, and each such argument is. That lets
	// one case pass the same file as configuration and as component.
	for (auto &a : args)
		if (a == "CONFIG")
			a = config.path;

	Process_result const r = run(args);
	EXPECT_EQ(r.status, c.status) << r.err;
	// The report component prints what its main receives, so empty output means that main did not
	// run.
	EXPECT_EQ(r.out, "");
	// rfind() with position 0 can match at the very start only, which makes this a test for a
	// prefix.
	EXPECT_EQ(r.err.rfind("ombrel-run: ", 0), 0u) << r.err;
	EXPECT_NE(r.err.find(with_path(c.message, config.path)), std::string::npos) << r.err;
}

// googletest wants unique names of letters, digits and underscores, so the free text of a case
// goes through test_name(). Two texts that give the same name would clash.
INSTANTIATE_TEST_SUITE_P(Table, Refusal, testing::ValuesIn(refusal_cases),
	[] (testing::TestParamInfo<Refusal_case> const &info) { return test_name(info.param.text); });


TEST(Launcher, help_and_version)
{
	Process_result const help = run({ "--help" });
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.rfind("Usage: ombrel-run [--config FILE|-] [--log FILE|-] [--bind|--ro-bind SRC:DST]... "
	                         "[--strict] COMPONENT\n", 0), 0u);

	Process_result const version = run({ "--version" });
	EXPECT_EQ(version.status, 0);
	// The comparison stops before the version number, so a new version does not break the test.
	EXPECT_EQ(version.out.rfind("ombrel-run (vireon) ", 0), 0u);
}


TEST(Platform_plugin, without_initialiser_the_component_stops_before_main)
{
	/* the configuration would log if it were read */
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	Process_result const r = run({ "--bind", std::string(PLUGIN_WITHOUT_INIT) + ":" + plugin_dst,
	                               "--config", config.path, report });
	// Status 1 comes from the component's side; the launcher's own refusals use 125 to 127.
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	/* the launcher's warning about it, then the plug-in error alone */
	std::string const warning = with_path(warn + "1:9: warning: <env> has no 'key' and no 'value' "
		"attribute and takes no environ slot; write <env key=\"...\" value=\"...\"/>\n", config.path);
	// This has to be an ASSERT. If the warning were absent and the output shorter than it, the
	// subtraction below would wrap around and substr() would throw.
	ASSERT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
	EXPECT_EQ(r.err.size() - warning.size(), 82u);
	// Nothing may follow the plug-in error. The two log messages that the empty <env/> causes are
	// absent, which shows that the configuration was not yet read.
	EXPECT_EQ(r.err.substr(warning.size()), plugin_error);
}

TEST(Platform_plugin, initialiser_runs_before_the_configuration_is_read)
{
	// HOST_MARK has one value here and another in the launcher's environment, so the plug-in's
	// report tells them apart: "launcher" would be a leak, "configured" an environment set too
	// early, and "unset" is neither.
	Temp_file const config("<config><arg value=\"x\"/><env key=\"A\" value=\"1\"/>"
	                       "<env key=\"HOST_MARK\" value=\"configured\"/></config>");
	Process_result const r = run({ "--bind", std::string(PLUGIN_WITH_INIT) + ":" + plugin_dst,
	                               "--config", config.path, report },
	                             "", { "HOST_MARK=launcher" });
	EXPECT_EQ(r.status, 0);
	/* at that time the environment is not yet the configured one, and
	 * nothing of the launcher's is left */
	EXPECT_EQ(r.err, "plugin: configuration handed over 0 times, has config=yes, HOST_MARK=unset\n");
	EXPECT_EQ(r.out, "argc=1\nargv[0]=x\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	                 "environ[0]=A=1\nenviron[1]=HOST_MARK=configured\nenviron[2]=null\none block\n");
}

TEST(Platform_plugin, exception_from_the_initialiser_is_reported)
{
	Process_result const r = run({ "--bind", std::string(PLUGIN_THROWING) + ":" + plugin_dst, report });
	// The exception must not end the process by a signal: the launcher catches it, names its type
	// and text, and ends with its own status.
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.out, "");
	EXPECT_NE(r.err.find("an exception left the component's entry point: std::runtime_error: "
	                     "plug-in cannot reach the display"), std::string::npos) << r.err;
}

TEST(Platform_plugin, no_plugin_no_output)
{
	struct stat st;
	// A plug-in installed on the host would be loaded without any --bind, and the empty standard
	// error below would then say nothing about the launcher.
	ASSERT_NE(stat(plugin_dst.c_str(), &st), 0) << "the host must not have the plug-in path";
	Process_result const r = run({ report });
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

TEST(Bind, presents_files_without_touching_the_host)
{
	Temp_file const data("payload", "data.txt");
	// The scratch directory itself, bound as a whole below, while the file in it is also bound on
	// its own.
	std::string const dir = data.path.substr(0, data.path.rfind('/'));

	// READ_FILES is a list separated by colons, and the component prints one "file PATH: CONTENT"
	// line for each. All three paths lead to the same file: through the file bind, through the
	// directory bind and by its place on the host.
	Temp_file const config("<config><env key=\"READ_FILES\" value=\"/qt/data/file.txt:"
	                       "/tmp/vireon-bind-test/dir/data.txt:" + data.path + "\"/></config>");

	/* binds in a new tree, below an existing host directory, and the plug-in */
	Process_result const r = run({ "--bind", data.path + ":/qt/data/file.txt",
	                               "--bind", dir + ":/tmp/vireon-bind-test/dir",
	                               "--bind", PLUGIN_WITH_INIT + std::string(":") + plugin_dst,
	                               "--config", config.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("plugin: configuration handed over 0 times"), std::string::npos) << r.err;

	/* the binds, and the host's own files beside them */
	EXPECT_NE(r.out.find("file /qt/data/file.txt: payload\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("file /tmp/vireon-bind-test/dir/data.txt: payload\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("file " + data.path + ": payload\n"), std::string::npos) << r.out;

	// Neither destination may exist on the host after the run, so the mount points must have been
	// made out of the host's sight. A leftover /qt or /tmp/vireon-bind-test from elsewhere would
	// fail this as well.
	struct stat st;
	EXPECT_NE(stat("/qt", &st), 0);
	EXPECT_NE(stat("/tmp/vireon-bind-test", &st), 0);
}


TEST(Artefacts, library_exports_only_its_entry_point)
{
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--defined-only", VIREON_LIBRARY });
	ASSERT_EQ(r.status, 0) << r.err;

	std::vector<std::string> symbols;
	size_t pos = 0;
	// nm prints address, type and name, so the name is what follows the last blank of a line. The
	// loop relies on a newline at the end of each line.
	while (pos < r.out.size()) {
		size_t const end = r.out.find('\n', pos);
		std::string const line = r.out.substr(pos, end - pos);
		symbols.push_back(line.substr(line.rfind(' ') + 1));
		pos = end + 1;
	}
	// The mangled form of Libc::Component::construct(Libc::Env&). Comparing the whole list catches
	// an additional export as well as a lost one.
	EXPECT_EQ(symbols, std::vector<std::string> { "_ZN4Libc9Component9constructERNS_3EnvE" });
}

TEST(Artefacts, library_leaves_main_to_the_component)
{
	// The undefined main is resolved by the dynamic loader when the component is loaded, which is
	// why a component that hides its main is refused.
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--undefined-only", VIREON_LIBRARY });
	EXPECT_NE(r.out.find(" U main\n"), std::string::npos) << r.out;
}

TEST(Artefacts, launcher_exports_no_main)
{
	// The dynamic loader searches the executable first. A main exported by the launcher would be
	// bound to the library's undefined symbol in place of the component's.
	Process_result const r = run_process({ "/usr/bin/nm", "-D", "--defined-only", OMBREL_RUN });
	EXPECT_EQ(r.out.find(" main\n"), std::string::npos) << r.out;
}


TEST(Bind, works_for_an_unprivileged_user_through_a_user_namespace)
{
	std::vector<std::string> prefix;
	// Root could mount without a user namespace and would not exercise that path, so the test
	// drops to uid and gid 65534 first. Any other user runs the launcher directly.
	if (geteuid() == 0) {
		if (access("/usr/bin/setpriv", X_OK) != 0)
			GTEST_SKIP() << "setpriv is needed to drop root";
		// After the drop these files are opened as an unprivileged user. A build tree below a
		// private directory would fail for a reason that has nothing to do with binds.
		for (std::string const &p : { launcher, report, std::string(PLUGIN_WITH_INIT) })
			if (!readable_by_others(p))
				GTEST_SKIP() << p << " is not reachable for an unprivileged user";
		prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
	}
	prefix.push_back(launcher);
	for (std::string const &a : { std::string("--bind"), PLUGIN_WITH_INIT + std::string(":") + plugin_dst, report })
		prefix.push_back(a);

	// run() would put the launcher first, but here setpriv may have to come before it.
	Process_result const r = run_process(prefix);
	// Some kernels and containers forbid user namespaces. That is a property of the host, so the
	// test is skipped and not failed.
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;
	EXPECT_EQ(r.status, 0) << r.err;
	// No --config is given in this run, hence "config=no", where the runs with a file report
	// "config=yes".
	EXPECT_EQ(r.err, "plugin: configuration handed over 0 times, has config=no, HOST_MARK=unset\n");
	EXPECT_NE(r.out.find("argv[0]=vireon\n"), std::string::npos) << r.out;
}


namespace {

/* a file of 'size' bytes that holds 'content' at its start and holes after it */
struct Sparse_file : Temp_file
{
	Sparse_file(std::string const &content, off_t size) : Temp_file(content, "sparse.xml")
	{
		// truncate() extends the file with a hole that reads as zeros and takes no disk space.
		// googletest's ASSERT macros return from the function and cannot be used in a constructor,
		// so this is an EXPECT.
		EXPECT_EQ(truncate(path.c_str(), size), 0);
	}
};

} // namespace

TEST(Configuration_bounds, a_file_of_4_GiB_or_more_is_refused_before_it_is_read)
{
	// 5 GiB, or 5368709120 bytes. The ll suffix is needed because the value does not fit in a
	// 32-bit int.
	Sparse_file const file("<config><arg value=\"x\"/></config>", 5ll << 30);
	Process_result const r = run({ "--config", file.path, report });
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: cannot read configuration '" + file.path
	                 + "': is 4 GiB or larger, more than a configuration can be\n");
}

TEST(Configuration_bounds, a_stream_that_outgrows_memory_is_refused_with_a_message)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
	/* the address space limit is reached long before 4 GiB of zeros */
	Process_result const s = run_process({ "/bin/sh", "-c",
		"cat /dev/zero | (ulimit -v 1000000 && exec " + launcher + " --config - " + report + ")" });
	// The shell returns the status of the last command in the pipe, which is the launcher, since
	// exec puts it in place of the subshell. The limit is about 1 GB, as ulimit -v counts in KiB,
	// and does not apply to cat.
	EXPECT_EQ(s.status, 125);
	EXPECT_EQ(s.out, "");
	// How much was read before memory ran out varies, so the text is compared up to the number
	// only.
	EXPECT_NE(s.err.find("ombrel-run: cannot read configuration standard input: out of memory after "),
	          std::string::npos) << s.err;
}

TEST(Launcher, closed_standard_output_is_not_taken_by_the_log)
{
	Temp_file const config("<config><env/><arg value=\"x\"/></config>");
	Temp_file const log("", "log.txt");
	// ">&-" starts the launcher with descriptor 1 closed, and open() hands out the lowest free
	// descriptor. A log opened as 1 would then receive what the component prints.
	Process_result const r = run_process({ "/bin/sh", "-c",
		launcher + " --config " + config.path + " --log " + log.path + " " + report + " >&-" });
	EXPECT_EQ(r.status, 0) << r.err;
	// The exact comparison shows that no argv or environ line of the component ended up in the
	// log.
	EXPECT_EQ(read_file(log.path),
	          "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n");
}

TEST(Configuration_bounds, a_deep_unclosed_nesting_under_a_memory_limit_is_refused_with_a_message)
{
#ifdef VIREON_SANITIZE
	GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
	/* 200 MB of '<a>': the message about it must fit in what is left */
	Temp_file const file("", "nested.xml");
	{
		// The inner scope closes the stream, which flushes it, before the launcher opens the file.
		std::ofstream out(file.path, std::ios::binary);
		// 65536 times "<a>" is 196608 bytes. The loop writes 1067 such blocks to pass 200 MiB,
		// which makes nearly 70 million open elements.
		std::string const block = [] { std::string b; for (int i = 0; i < 1 << 16; i++) b += "<a>"; return b; }();
		for (size_t written = 0; written < 200u << 20; written += block.size())
			out << block;
	}
	Process_result const r = run_process({ "/bin/sh", "-c",
		"ulimit -v 1000000 && exec " + launcher + " --config " + file.path + " " + report });
	EXPECT_EQ(r.status, 125) << r.err;
	EXPECT_EQ(r.out, "");
	// Which message appears depends on where memory ends, so just its beginning is checked. The
	// output shown on failure is cut to 200 characters, as it might be very long.
	EXPECT_EQ(r.err.rfind("ombrel-run: ", 0), 0u) << r.err.substr(0, 200);
}
