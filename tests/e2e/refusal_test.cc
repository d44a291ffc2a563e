/*
 * End to end: every refusal of the launcher says what is wrong, with
 * its status, and starts nothing.
 */

#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <support/printable.h>
#include <e2e/launcher_run.h>
#include <support/binds_here.h>

namespace {

struct Refusal_case
{
	std::string              text;   /* name of the case */
	std::vector<std::string> args;
	std::string              config; /* written to a file named by "CONFIG" in args */
	int                      status;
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
	  "ombrel-run: CONFIG:2:8: error: <dir> opened at 2:8 is never closed: the end tag </config> at 3:1 "
	  "belongs to <config> opened at 1:1; end the start tag with '/>' if <dir> has no content, "
	  "or close it with </dir>\n" },
	{ "misnamed end tag",      { "--config", "CONFIG", report }, "<config>\n<env key=\"A\">\n</config>", 125,
	  "ombrel-run: CONFIG:2:1: error: <env> opened at 2:1 is never closed: the end tag </config> at 3:1 "
	  "belongs to <config> opened at 1:1; end the start tag with '/>' if <env> has no content, "
	  "or close it with </env>\n" },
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
	  "is not closed either; end the start tag with '/>' if <a> has no content\n" },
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
	/* the one message on nested binds says what works with --isolate and without */
	{ "nested binds under --isolate", { "--isolate", "--bind", "/tmp:/vireon-nest/a", "--bind", "/tmp:/vireon-nest",
	  report }, "", 125, "ombrel-run: destination '/vireon-nest' lies above the destination '/vireon-nest/a' "
	  "of an earlier bind: the second would hide the first; give the bind above first, or, under --isolate, "
	  "where binds do not nest, bind each directory at a place of its own\n" },
	{ "ro-bind without colon", { "--ro-bind", "/tmp", report }, "", 125, "--ro-bind '/tmp': expected SRC:DST" },
	{ "bind through '..'",     { "--bind", "/tmp:/qt/../etc", report }, "", 125, "must not contain '..'" },
	{ "unknown option",        { "--verbose", report }, "", 125, "unknown option '--verbose'" },
	{ "missing component",     { "--config", "CONFIG" }, "<c/>", 125, "missing COMPONENT" },
	{ "no arguments",          { }, "", 125, "missing COMPONENT" },
	{ "option without value",  { "--config" }, "", 125, "option '--config' needs a value" },
	{ "warnings under --strict", { "--strict", "--config", "CONFIG", report }, "<config><Arg value=\"x\"/></config>",
	  125, "ombrel-run: CONFIG: error: not started: the configuration draws warnings and --strict is given\n" },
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
	{ "component below a file", { report + "/component.lib.so" }, "", 127,
	  "ombrel-run: '" + report + "/component.lib.so': Not a directory\n" },
	{ "component is a directory", { "/tmp" }, "", 126, "is a directory" },
	{ "no entry point",        { NO_ENTRY_COMPONENT }, "", 126,
	  "has no entry point Libc::Component::construct(Libc::Env&)" },
	{ "unresolved symbol of an object bound now", { UNRESOLVED_COMPONENT }, "", 126,
	  "undefined symbol: function_that_nothing_defines" },
	{ "main not exported",     { HIDDEN_MAIN_COMPONENT }, "", 126,
	  "hidden_main.lib.so' does not export main, which vireon.lib.so calls: "
	  "a component's main must be exported" },
	{ "not a shared object",   { "--config", "CONFIG", "CONFIG" }, "<c/>", 126,
	  "ombrel-run: 'CONFIG' is not an ELF file, so it cannot be loaded as a component\n" },
};

class Refusal : public testing::TestWithParam<Refusal_case> { };

} // namespace

TEST_P(Refusal, says_what_is_wrong_and_starts_nothing)
{
	Refusal_case const &c = GetParam();
	if (std::find(c.args.begin(), c.args.end(), "--bind") != c.args.end())
		SKIP_UNLESS_BINDS_POSSIBLE();
	Temp_file const config(c.config);

	std::vector<std::string> args = c.args;
	for (auto &a : args)
		if (a == "CONFIG")
			a = config.path;

	Process_result const r = run(args);
	EXPECT_EQ(r.status, c.status) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err.rfind("ombrel-run: ", 0), 0u) << r.err;
	EXPECT_NE(r.err.find(with_path(c.message, config.path)), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Refusal, testing::ValuesIn(refusal_cases),
	[] (testing::TestParamInfo<Refusal_case> const &info) { return test_name(info.param.text); });

TEST(Launcher, binds_where_no_namespace_can_be_made_are_refused)
{
	/* a user namespace without a mapping, in which no further one can be made */
	if (access("/usr/bin/unshare", X_OK) != 0)
		GTEST_SKIP() << "unshare is needed";
	Process_result const r = run_process({ "/usr/bin/unshare", "--user", launcher,
	                                       "--bind", "/tmp:/qt/x", report });
	if (r.err.rfind("unshare: ", 0) == 0)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;
	EXPECT_EQ(r.status, 125);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: cannot create a user and mount namespace: Operation not permitted "
	                 "(are unprivileged user namespaces allowed on this system? none can be made in a "
	                 "chroot, nor in a user namespace without a mapping for the user)\n");
}
