/*
 * End to end: --report-missing names, when the component ends, every
 * environment variable it asked for that its environment does not set.
 */

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <e2e/launcher_run.h>
#include <support/isolation.h>

namespace {

std::string const config_text =
	"<config><arg value=\"ask\"/><env key=\"ASKED_AND_SET\" value=\"yes\"/></config>";

}

/* the same report from a normal start and from an isolated one, whose
 * part inside bubblewrap hosts the component */
class Missing_report_way : public testing::TestWithParam<bool>
{
	protected:

		void SetUp() override
		{
			std::string why;
			if (GetParam() && !isolation_available(why))
				GTEST_SKIP() << why;
		}

		/* the component started with 'args' and its configuration, isolated or not */
		Process_result started(std::vector<std::string> args, Temp_file const &config)
		{
			if (GetParam())
				args.insert(args.begin(), "--isolate");
			args.insert(args.end(), { "--config", config.path, ASK_ENVIRONMENT_COMPONENT });
			return run(args);
		}
};

INSTANTIATE_TEST_SUITE_P(Ways, Missing_report_way, testing::Values(false, true),
	[] (testing::TestParamInfo<bool> const &info) { return info.param ? "isolated" : "normal"; });

TEST_P(Missing_report_way, names_what_was_asked_for_and_not_set_once_each_and_apart_what_only_constructors_asked)
{
	Temp_file const config(config_text);
	Process_result const r = started({ "--report-missing", "-" }, config);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "ASKED_AND_SET=yes\n");
	EXPECT_EQ(r.err,
		"ombrel-run: the component asked for 4 environment variables that its environment does not "
		"set (give them with <env> or --env):\n"
		"  ASKED_WHILE_LOADING\n"
		"  ASKED_AND_MISSING\n"
		"  ASKED\\x1b[2JESCAPE\n"
		"  ASKED_SECURELY (secure_getenv)\n"
		"ombrel-run: while it was loaded, before main, its static constructors asked for "
		"1 environment variable (they see no environment at all):\n"
		"  ASKED_ONLY_WHILE_LOADING\n");
}

TEST_P(Missing_report_way, as_json_in_a_file)
{
	Temp_file const config(config_text);
	std::string const report_file = config.dir.path + "/report.json";
	Process_result const r = started({ "--json", "--report-missing", report_file }, config);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	nlohmann::json const report = nlohmann::json::parse(read_file(report_file));
	nlohmann::json const expected = nlohmann::json::parse(R"({
		"missing_variables": [
			{ "name": "ASKED_WHILE_LOADING", "calls": ["getenv"], "while_loading": true, "after_loading": true },
			{ "name": "ASKED_ONLY_WHILE_LOADING", "calls": ["getenv"], "while_loading": true, "after_loading": false },
			{ "name": "ASKED_AND_MISSING", "calls": ["getenv"], "while_loading": false, "after_loading": true },
			{ "name": "ASKED\\x1b[2JESCAPE", "calls": ["getenv"], "while_loading": false, "after_loading": true },
			{ "name": "ASKED_SECURELY", "calls": ["secure_getenv"], "while_loading": false, "after_loading": true }
		],
		"missing_variables_not_listed": 0 })");
	EXPECT_EQ(report, expected) << report.dump(1);
}

TEST(Missing_report, is_only_made_when_asked_for)
{
	Temp_file const config(config_text);
	Process_result const r = run({ "--config", config.path, ASK_ENVIRONMENT_COMPONENT });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
}

TEST(Missing_report, options_that_do_not_go_with_it_are_refused)
{
	Temp_file const config(config_text);
	struct { std::vector<std::string> args; std::string message; } const cases[] = {
		{ { "--json", report }, "option '--json' needs '--check' or '--report-missing FILE'" },
		{ { "--check", "--report-missing", "-", "--config", config.path },
		  "option '--report-missing' starts the component; '--check' starts nothing" },
		{ { "--report-missing", "-", "--report-missing=x", report }, "option '--report-missing' given twice" },
		{ { "--report-missing", "/nonexistent/dir/report", report },
		  "cannot open the report file '/nonexistent/dir/report': No such file or directory" },
	};
	for (auto const &c : cases) {
		Process_result const r = run(c.args);
		EXPECT_EQ(r.status, 125) << c.message;
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
	}
}
