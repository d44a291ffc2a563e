/*
 * End to end: --env adds entries to the component's environment after the
 * configuration's, in order, with a value given or the launcher's own;
 * nothing else of the launcher's environment reaches the component.
 */

#include <gtest/gtest.h>

#include <support/printable.h>
#include <e2e/launcher_run.h>
#include <e2e/check_prediction.h>

namespace {

std::string const walk_environ = WALK_ENVIRON_COMPONENT;

struct Env_case
{
	std::string              text;     /* the configuration, or empty for none */
	std::vector<std::string> options;  /* of the launcher, before COMPONENT */
	std::vector<std::string> host;     /* the launcher's own environment, added */
	std::string              out;      /* exact standard output of the component */
	std::string              err;      /* exact standard error; "CONFIG" names the file */
	int                      status = 0;
};

PRINT_CASE_BY_TEXT(Env_case)

std::string const tz_config = "<config>\n\t<env key=\"TZ\" value=\"Europe/Paris\"/>\n</config>\n";
std::string const tz_again  = warn + "2:2: warning: environ[0] sets \"TZ\", which --env \"TZ=UTC\" sets "
                              "again after it, and getenv returns the first; leave the key out of the "
                              "configuration for --env to set it [-Wkey-set-again]\n";

Env_case const env_cases[] = {
	/* set, after the configuration's entries */
	{ "<config><env key=\"X\" value=\"0\"/></config>", { "--env", "A=1", "--env=B=two words" }, { },
	  "X=0\nA=1\nB=two words\n3 entries\n", "" },

	/* without a configuration, told as the command line's */
	{ "", { "--env", "A=1" }, { }, "A=1\n1 entries\n", "" },
	{ "", { "--env", "LD_PRELOAD=/none.so" }, { }, "LD_PRELOAD=/none.so\n1 entries\n",
	  "ombrel-run: the command line: warning: environ[0] (--env) sets \"LD_PRELOAD\", which the loader "
	  "reads only when a program starts: it does not act on the component, only on programs the component "
	  "starts; link what the component needs (a RUNPATH finds it), or load it with dlopen [-Wloader-variable]\n" },

	/* taken from the launcher's own environment, which gives nothing else */
	{ "<config/>", { "--env", "VIREON_FROM_SHELL" }, { "VIREON_FROM_SHELL=from the shell", "OTHER=no" },
	  "VIREON_FROM_SHELL=from the shell\n1 entries\n", "" },
	{ "<config/>", { "--env", "VIREON_EMPTY" }, { "VIREON_EMPTY=" }, "VIREON_EMPTY=\n1 entries\n", "" },

	/* missing from the launcher's environment: nothing starts */
	{ "<config/>", { "--env", "VIREON_NOT_SET_ANYWHERE" }, { }, "",
	  "ombrel-run: option '--env VIREON_NOT_SET_ANYWHERE': VIREON_NOT_SET_ANYWHERE is not set in the "
	  "environment of ombrel-run; give a value with --env VIREON_NOT_SET_ANYWHERE=VALUE\n"
	  "Try 'ombrel-run --help' for more information.\n", 125 },

	/* repeated: both, in order, and told as a key set again in a configuration is */
	{ "<config/>", { "--env", "A=1", "--env", "A=2" }, { }, "A=1\nA=2\n2 entries\n",
	  warn + " warning: environ[1] (--env) sets \"A\" again, after environ[0] (--env): getenv returns "
	  "the first, while env(1) and shells take the last; give the key once [-Wkey-set-again]\n" },

	/* after a configuration entry of the same key: both, and a warning at the first */
	{ tz_config, { "--env", "TZ=UTC" }, { }, "TZ=Europe/Paris\nTZ=UTC\n2 entries\n", tz_again },
	{ tz_config, { "--env", "TZ=UTC", "--strict" }, { }, "",
	  tz_again + "ombrel-run: CONFIG: error: not started: the configuration draws warnings and "
	  "--strict is given\n", 125 },

	/* bytes as given, markup included, and told as a configuration's entry is */
	{ "<config/>", { "--env", "K=<a b='c'/> &amp; \n" }, { }, "K=<a b='c'/> &amp; \n\n1 entries\n",
	  warn + " warning: environ[0] (--env) is \"K=<a b='c'/> &amp; \\n\": entity references arrive as "
	  "written, not decoded; write the characters themselves [-Wentity-reference]\n"
	  + warn + " warning: environ[0] (--env) is \"K=<a b='c'/> &amp; \\n\": the value ends with "
	  "whitespace, which arrives as written; remove the whitespace from the option if it is not meant "
	  "[-Wwhitespace]\n" },

	/* after the last sub-node the builder reads: a broken one ends its walk */
	{ "<config><env key=\"X\" value=\"0\"/><a></b><env key=\"Y\" value=\"1\"/></config>", { "--env", "A=1" }, { },
	  "X=0\nA=1\n2 entries\n",
	  warn + "1:33: warning: the walk over the sub-nodes ends at <a>, which is not a well-formed element "
	  "(at 1:36, the end tag </b> does not match <a> opened at 1:33): the 1 element after it is not read [-Wwalk-ends-early]\n" },

	/* a '"' cannot be written in a configuration value */
	{ "<config/>", { "--env", "K=say \"hi\"" }, { }, "",
	  "ombrel-run: option '--env K': \"K=say \\\"hi\\\"\" holds a '\"', which no configuration value can "
	  "hold\nTry 'ombrel-run --help' for more information.\n", 125 },
	{ "<config/>", { "--env", "=1" }, { }, "",
	  "ombrel-run: option '--env' needs KEY=VALUE or KEY, not '=1'\n"
	  "Try 'ombrel-run --help' for more information.\n", 125 },
};

class Env_option : public testing::TestWithParam<Env_case> { };

std::vector<std::string> launcher_args(Env_case const &c, std::string const &config)
{
	std::vector<std::string> args;
	if (!c.text.empty())
		args = { "--config", config };
	args.insert(args.end(), c.options.begin(), c.options.end());
	args.push_back(walk_environ);
	return args;
}

} // namespace

TEST_P(Env_option, component_receives_the_configuration_then_the_options)
{
	Env_case const &c = GetParam();
	Temp_file const file(c.text);
	Process_result const r = run(launcher_args(c, file.path), "", c.host);
	EXPECT_EQ(r.out, c.out);
	EXPECT_EQ(r.err, with_path(c.err, file.path));
	EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Table, Env_option, testing::ValuesIn(env_cases));

TEST(Env_option_check, shows_the_entries_after_the_configuration_as_from_the_command_line)
{
	Temp_file const file(tz_config);
	Process_result const r = run({ "--check", "--config", file.path, "--env", "A=1", "--env", "TZ=UTC" });
	EXPECT_NE(r.out.find("environ as main receives it:\n"
	                     "  environ[0] = \"TZ=Europe/Paris\"\n"
	                     "  environ[1] = \"A=1\"  (--env)\n"
	                     "  environ[2] = \"TZ=UTC\"  (--env)\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(with_path(tz_again, file.path)), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 1);

	Process_result const json = run({ "--check", "--json", "--config", file.path, "--env", "A=1" });
	nlohmann::json const doc = nlohmann::json::parse(json.out);
	EXPECT_EQ(doc.at("environ").size(), 2u);
	EXPECT_EQ(doc.at("environ").at(1).at("text"), "A=1");
	EXPECT_EQ(doc.at("environ_from_options"), 1);
	EXPECT_EQ(json.status, 0);
}

TEST(Env_option_check, predicts_what_the_component_receives)
{
	for (std::string const &text : { tz_config, std::string("<config><arg value=\"a\"/></config>") }) {
		Temp_file const file(text);
		Agreement const a = check_agrees_with_component(launcher, report, file.path,
		                                                { "--env", "A=1", "--env", "TZ=UTC" });
		EXPECT_TRUE(a.agrees) << printable(text) << ": " << a.why;
	}
}

/* a normal run shows the first warnings in document order, the one about an
 * entry --env sets again among them, whatever follows it */
TEST(Env_option_check, a_key_set_again_is_told_before_later_warnings_of_a_normal_run)
{
	std::string text = tz_config.substr(0, tz_config.rfind("</config>"));
	for (int i = 0; i < 60; i++)
		text += "\t<Arg value=\"a\"/>\n";
	text += "</config>\n";
	Temp_file const file(text);
	Process_result const r = run({ "--config", file.path, "--env", "TZ=UTC", walk_environ });
	EXPECT_EQ(r.err.find(with_path(tz_again, file.path)), 0u) << r.err;
	EXPECT_NE(r.err.find("warning: 11 more warnings not shown"), std::string::npos) << r.err;
	EXPECT_EQ(r.status, 0);
}

/* what an entry does is told whoever wrote it: --check tells an --env entry
 * as it tells the configuration's, with the option named, not a place */
TEST(Env_option_check, an_entry_of_the_command_line_draws_what_it_would_in_the_configuration)
{
	Temp_file const file("<config/>\n");
	Process_result const r = run({ "--check", "--config", file.path, "--env", "LD_PRELOAD=/lib/x.so" });
	EXPECT_NE(r.out.find(with_path(warn + " warning: environ[0] (--env) sets \"LD_PRELOAD\", which the "
	                               "loader reads only when a program starts", file.path)), std::string::npos)
		<< r.out;
	EXPECT_NE(r.out.find("1 warning\n"), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 1);
}
