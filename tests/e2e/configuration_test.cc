/*
 * End to end: ombrel-run starts the report component through
 * vireon.lib.so with a configuration, and the tests read what main
 * received, and what --check predicted it would receive.
 */

#include <gtest/gtest.h>

#include <support/printable.h>
#include <e2e/launcher_run.h>
#include <e2e/check_prediction.h>

namespace {

// Keeps the path next to the result because the Temp_file is local to run_report, while the test
// still needs its name afterwards to complete the expected messages.
struct Report_run
{
	Process_result result;
	std::string    path;   /* of the configuration file */
};

Report_run run_report(std::string const &config)
{
	// A named local, so the file object lives until the return value is built and therefore
	// through the whole run of the launcher.
	Temp_file const file(config);
	// Braced initialisers are evaluated left to right, so the run has ended before the path is
	// copied, and both happen before 'file' is destroyed.
	return { run({ "--config", file.path, report }), file.path };
}

// One row of the table. Both tests read 'text'; only the first compares 'out', 'err' and 'status'.
struct Config_case
{
	std::string text;
	// An <arg> without a value takes no slot: <arg/> followed by <arg value="a"/> gives argc=1 and
	// argv[0]=a. With no usable <arg> at all, argc is still 1 and argv[0] is "vireon". The line
	// "one block" is expected just in the rows where an <arg> fills a slot.
	std::string out;     /* exact standard output of the report component */
	// Positions are LINE:COLUMN counted from 1: <config> takes 8 columns, so a sub-node right
	// after it is at 1:9, and one following a 6-character <env/> is at 1:15. Warnings and log
	// lines need not pair up: <env/> draws one warning but two log lines, <arg/> a warning and no
	// log line.
	std::string err;     /* exact standard error: warnings, then the log; "CONFIG" names the file */
	// Last and defaulted, so a row can leave it out; the row that sets EXIT_STATUS to 3 expects 3
	// here.
	int         status = 0;
};

PRINT_CASE_BY_TEXT(Config_case)

Config_case const config_cases[] = {
	{ "<config/>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\n", "" },

	{ "<config>\n  <arg value=\"-v\"/>\n  <!-- c -->\n  <env key=\"LANG\" value=\"C\"/>\n</config>\n",
	  "argc=1\nargv[0]=-v\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=LANG=C\nenviron[1]=null\none block\n",
	  warn + "2:3: " + "warning: argv[0] is \"-v\": the first <arg> is the program's name, which Qt and every "
	  "option parser pass over: this option is never read; give the program's name first, as "
	  "<arg value=\"app\"/>, and the option after it [-Wprogram-name]\n" },

	{ "<config><arg value=\"-v\"/><arg value=\"x\"/></config>",
	  "argc=2\nargv[0]=-v\nargv[1]=x\nargv[2]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\none block\n",
	  warn + "1:9: " + "warning: argv[0] is \"-v\": the first <arg> is the program's name, which Qt and every "
	  "option parser pass over: this option is never read; give the program's name first, as "
	  "<arg value=\"app\"/>, and the option after it [-Wprogram-name]\n" },

	{ "<config><env key=\"A\" value=\"1\"/><env key=\"B\" value=\"two words\"/></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=A=1\nenviron[1]=B=two words\nenviron[2]=null\n", "" },

	{ "<config><env/><arg/><env key=\"K\" value=\"1\"/><arg value=\"a\"/>"
	  "<env key=\"L\" value=\"2\"/><env key=\"M\"/></config>",
	  "argc=1\nargv[0]=a\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=K=1\nenviron[1]=L=2\nenviron[2]=null\none block\n",
	  warn + "1:9: warning: <env> has no 'key' and no 'value' attribute and takes no environ slot; "
	  "write <env key=\"...\" value=\"...\"/> [-Wmissing-attribute]\n"
	  + warn + "1:15: warning: <arg> has no 'value' attribute and takes no argv slot; write <arg value=\"...\"/> [-Wmissing-attribute]\n"
	  + warn + "1:85: warning: <env> has no 'value' attribute and takes no environ slot; "
	  "write <env key=\"...\" value=\"...\"/> [-Wmissing-attribute]\n"
	  "<env> node lacks 'key' attribute\n<env> node lacks 'value' attribute\n"
	  "<env> node lacks 'value' attribute\n" },

	{ "<config><Arg value=\"x\"/><args value=\"x\"/><ar value=\"x\"/><ENV key=\"A\" value=\"1\"/>"
	  "<sub><arg value=\"nested\"/></sub></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\n",
	  warn + "1:9: warning: <Arg> takes no slot: element names compare exactly; did you mean <arg>? [-Welement-name]\n"
	  + warn + "1:25: warning: <args> takes no slot: element names compare exactly; did you mean <arg>? [-Welement-name]\n"
	  + warn + "1:42: warning: <ar> takes no slot: element names compare exactly; did you mean <arg>? [-Welement-name]\n"
	  + warn + "1:57: warning: <ENV> takes no slot: element names compare exactly; did you mean <env>? [-Welement-name]\n"
	  + warn + "1:86: warning: <arg> inside <sub> at 1:81 is not a direct sub-node of the "
	  "configuration and takes no slot [-Wnested-sub-node]\n" },

	{ "<config><arg value=\"a\"/><x></y><arg value=\"b\"/></config>",
	  "argc=1\nargv[0]=a\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=null\none block\n",
	  warn + "1:25: warning: the walk over the sub-nodes ends at <x>, which is not a well-formed "
	  "element (at 1:28, the end tag </y> does not match <x> opened at 1:25): the 1 element after "
	  "it is not read [-Wwalk-ends-early]\n" },

	{ "<config><arg value=\"a b &amp; &lt; ' > \xc3\xa4\"/><arg value=\"\"/></config>",
	  "argc=2\nargv[0]=a b &amp; &lt; ' > \xc3\xa4\nargv[1]=\nargv[2]=null\nargv[0] writable=yes\n"
	  "envp is environ=yes\nenviron[0]=null\none block\n",
	  warn + "1:9: warning: argv[0] is \"a b &amp; &lt; ' > \\xc3\\xa4\": entity references arrive "
	  "as written, not decoded; write the characters themselves [-Wentity-reference]\n" },

	{ "<config><env key=\"EXIT_STATUS\" value=\"3\"/></config>",
	  "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=EXIT_STATUS=3\nenviron[1]=null\n", "", 3 },

	{ "<?xml version=\"1.0\"?>\n<!-- leading comment -->\n<config>"
	  "<env value=\"1\" key=\"A\" key=\"B\"/><arg value=\"x\" value=\"y\"/></config>",
	  "argc=1\nargv[0]=y\nargv[1]=null\nargv[0] writable=yes\nenvp is environ=yes\n"
	  "environ[0]=AB=1\nenviron[1]=null\none block\n",
	  warn + "3:9: warning: 'key' is given 2 times: their texts are joined [-Wrepeated-attribute]\n"
	  + warn + "3:41: warning: 'value' is given 2 times: the last one wins [-Wrepeated-attribute]\n" },
};

// Holds no state: each row gets a fresh fixture and reaches its data through GetParam().
class Configuration : public testing::TestWithParam<Config_case> { };

} // namespace

// Compares whole streams, so an extra or reordered warning fails the row as a missing one does.
TEST_P(Configuration, main_sees_what_the_configuration_says)
{
	Config_case const &c = GetParam();
	Report_run const run = run_report(c.text);
	Process_result const &r = run.result;
	EXPECT_EQ(r.out, c.out);
	// The file's name is known only after the run, so it is put in place of "CONFIG" here and not
	// in the table.
	EXPECT_EQ(r.err, with_path(c.err, run.path));
	EXPECT_EQ(r.status, c.status);
}

// Takes no expectation from the table, so a row with a wrong 'out' can still pass here while
// failing the test above.
TEST_P(Configuration, check_predicts_what_main_sees)
{
	Temp_file const file(GetParam().text);
	Agreement const a = check_agrees_with_component(launcher, report, file.path);
	EXPECT_TRUE(a.agrees) << a.why;
}

// Rows are named by their index, so one inserted in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Table, Configuration, testing::ValuesIn(config_cases));
