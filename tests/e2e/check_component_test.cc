/*
 * End to end: 'ombrel-run --check --config F COMPONENT' says whether
 * COMPONENT can be started, with the status a start would end with, and
 * never loads it: the report is printed either way, and nothing of the
 * component runs.
 */

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/printable.h>
#include <e2e/launcher_run.h>

namespace {

struct Component_case
{
	std::string text;       /* name of the case */
	std::string component;  /* "FIFO" is a named pipe in the scratch directory */
	int         status;
	std::string message;    /* on standard error; empty: nothing */
};

PRINT_CASE_BY_TEXT(Component_case)

Component_case const component_cases[] = {
	{ "a component",           REPORT_COMPONENT,         0,   "" },
	{ "hidden visibility kept", HIDDEN_PRESET_AFTER_COMPONENT, 0, "" },
	{ "nonexistent",           "/nonexistent/component.lib.so", 127,
	  "ombrel-run: '/nonexistent/component.lib.so': No such file or directory\n" },
	{ "under a file",          "/etc/passwd/component.lib.so", 127, "Not a directory" },
	{ "a directory",           "/tmp", 126, "ombrel-run: '/tmp' is a directory, not a component\n" },
	{ "a named pipe",          "FIFO", 126, "is not a regular file, so it is no component" },
	{ "a device",              "/dev/zero", 126, "is not a regular file" },
	{ "not an ELF file",       SOURCE_DIR "/README.md", 126, "is not an ELF file" },
	{ "an executable",         OMBREL_RUN, 126,
	  "is a position-independent executable, not a shared object: "
	  "a component is built with vireon_add_component" },
	{ "a library without main", PLATFORM_LIBRARY, 126,
	  "does not export main, which vireon.lib.so calls: a component's main must be exported "
	  "(vireon_add_component does it)" },
	{ "main not exported",     HIDDEN_MAIN_COMPONENT, 126, "hidden_main.lib.so' does not export main" },
};

class Check_component : public testing::TestWithParam<Component_case> { };

} // namespace

TEST_P(Check_component, is_judged_without_loading_it)
{
	Component_case const &c = GetParam();
	Temp_file const config("<config>\n\t<arg value=\"x\"/>\n</config>\n");
	std::string component = c.component;
	if (component == "FIFO") {
		component = config.dir.path + "/fifo";
		ASSERT_EQ(mkfifo(component.c_str(), 0600), 0);
	}

	for (bool const json : { false, true }) {
		std::vector<std::string> args { "--check", "--config", config.path, component };
		if (json)
			args.insert(args.begin() + 1, "--json");
		Process_result const r = run(args);

		EXPECT_EQ(r.status, c.status) << r.err;
		if (c.message.empty())
			EXPECT_EQ(r.err, "");
		else
			EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;

		/* the report is the configuration's, and nothing else is printed */
		Process_result const report_alone = json ? run({ "--check", "--json", "--config", config.path })
		                                         : run({ "--check", "--config", config.path });
		EXPECT_EQ(r.out, report_alone.out);
	}
}

INSTANTIATE_TEST_SUITE_P(Components, Check_component, testing::ValuesIn(component_cases),
                         [] (auto const &info) { return test_name(info.param.text); });
