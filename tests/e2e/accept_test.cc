/*
 * Every warning names its kind, and --accept KIND makes a warning of that
 * kind none: a project keeps --strict and one deliberate exception, and
 * every other warning still refuses the start.
 */

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/process.h>

namespace {

/* a '$' a script means to pass as it is, and a misspelt element */
std::string const deliberate = "<config><arg value=\"viewer\"/><arg value=\"--price=$PRICE\"/></config>";
std::string const two_kinds  = "<config><arg value=\"viewer\"/><arg value=\"--price=$PRICE\"/><Arg value=\"x\"/></config>";

Process_result launch(std::vector<std::string> const &options, std::string const &config)
{
	std::vector<std::string> argv { OMBREL_RUN };
	argv.insert(argv.end(), options.begin(), options.end());
	argv.insert(argv.end(), { "--config", "-", REPORT_COMPONENT });
	return run_process(argv, config);
}

} // namespace

TEST(Accept, a_warning_names_its_kind_in_text_and_json)
{
	Process_result const text = run_process({ OMBREL_RUN, "--check", "--config", "-" }, deliberate);
	EXPECT_NE(text.out.find("$PRICE included; write the value itself (--env KEY passes the launcher's own) "
	                        "[-Wshell-expansion]\n"), std::string::npos) << text.out;
	Process_result const json = run_process({ OMBREL_RUN, "--check", "--json", "--config", "-" }, deliberate);
	EXPECT_EQ(nlohmann::json::parse(json.out).at("diagnostics").at(0).at("kind"), "shell-expansion");
}

TEST(Accept, strict_starts_with_the_kind_accepted_and_refuses_any_other)
{
	EXPECT_EQ(launch({ "--strict" }, deliberate).status, 125);

	Process_result const accepted = launch({ "--strict", "--accept", "shell-expansion" }, deliberate);
	EXPECT_EQ(accepted.status, 0) << accepted.err;
	EXPECT_EQ(accepted.err.find("ombrel-run: "), std::string::npos) << accepted.err;
	EXPECT_NE(accepted.out.find("--price=$PRICE"), std::string::npos) << accepted.out;

	Process_result const other = launch({ "--strict", "--accept", "shell-expansion" }, two_kinds);
	EXPECT_EQ(other.status, 125);
	EXPECT_NE(other.err.find("[-Welement-name]"), std::string::npos) << other.err;
	EXPECT_EQ(other.err.find("[-Wshell-expansion]"), std::string::npos) << other.err;

	EXPECT_EQ(launch({ "--strict", "--accept", "element-name,shell-expansion" }, two_kinds).status, 0);
	EXPECT_EQ(launch({ "--strict", "--accept", "element-name", "--accept", "shell-expansion" }, two_kinds).status, 0);
}

TEST(Accept, check_counts_no_accepted_warning_and_says_how_many_it_left_out)
{
	Process_result const r = run_process({ OMBREL_RUN, "--check", "--accept", "shell-expansion", "--config", "-" },
	                                     deliberate);
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("no warnings (1 of the kinds accepted not told)\n"), std::string::npos) << r.out;
}

TEST(Accept, an_unknown_kind_is_refused_with_where_kinds_are_named)
{
	for (char const *kind : { "shell", "", "shell-expansion,", "-Wshell-expansion" }) {
		Process_result const r = launch({ "--accept", kind }, deliberate);
		EXPECT_EQ(r.status, 125) << kind;
		EXPECT_NE(r.err.find("is no kind of warning (each warning names its kind at its end"), std::string::npos)
			<< kind << ": " << r.err;
	}
}
