/*
 * End to end: 'ombrel-run --check --config F COMPONENT' says whether
 * COMPONENT can be started, with the status and the message a start of it
 * ends with, and never loads it: the report is printed either way, and
 * nothing of the component runs.
 */

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/printable.h>
#include <e2e/launcher_run.h>

namespace {

/* bytes written over a copy of the component, at 'offset' */
struct Patch
{
	long        offset;
	std::string bytes;
};

struct Component_case
{
	std::string text;       /* name of the case */
	std::string component;  /* "FIFO" is a named pipe in the scratch directory */
	int         status;
	std::string message;    /* on standard error; empty: nothing */
	std::vector<std::string> env { };   /* the launcher's own environment, before the inherited one */
	std::vector<Patch>       patches { };
};

std::string directory_of(std::string const &path) { return path.substr(0, path.rfind('/')); }

/* the start of tally_far's RUNPATH, longer than a page */
std::string repeated(std::string const &text, int times)
{
	std::string out;
	while (times-- > 0)
		out += text;
	return out;
}
std::string const far_path = repeated("/a-search-path-longer-than-a-page", 160);

/* the ELF header's class, byte order and machine (EI_CLASS, EI_DATA, e_machine) */
Patch const elf_class_32 { 4, "\x01" }, big_endian { 5, "\x02" };
Patch machine(std::string const &little_endian) { return { 18, little_endian }; }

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

	{ "main without vireon.lib.so", NO_ENTRY_COMPONENT, 126,
	  "no_entry_point.lib.so' has no entry point Libc::Component::construct(Libc::Env&): vireon.lib.so, "
	  "which holds it, is not among the libraries it needs" },
	{ "main without vireon.lib.so, in C", NO_ENTRY_C_COMPONENT, 126,
	  "no_entry_point_c.lib.so' has no entry point Libc::Component::construct(Libc::Env&)" },
	{ "its own library missing", TALLY_COMPONENT, 126,
	  TALLY_COMPONENT "' needs libtallycore.so, which is not found (searched: the RUNPATH '$ORIGIN:"
	  + directory_of(VIREON_LIBRARY) + "' of '" TALLY_COMPONENT "' ($ORIGIN: '" + directory_of(TALLY_COMPONENT)
	  + "'), the loader's cache and the system's library directories): install it, or give its "
	  "directory in the RUNPATH of '" TALLY_COMPONENT "' or in LD_LIBRARY_PATH\n" },
	{ "its own library, not on LD_LIBRARY_PATH", TALLY_COMPONENT, 126,
	  "(searched: LD_LIBRARY_PATH '/nonexistent', the RUNPATH '$ORIGIN:", { "LD_LIBRARY_PATH=/nonexistent" } },
	{ "its own library, on LD_LIBRARY_PATH", TALLY_COMPONENT, 0, "",
	  { "LD_LIBRARY_PATH=/nonexistent:" + directory_of(TALLYCORE_LIBRARY) } },
	{ "its own library missing, by a long search path", TALLY_FAR_COMPONENT, 126,
	  "tally_far.lib.so' needs libtallycore.so, which is not found (searched: the RUNPATH '" + far_path
	  + ":" + directory_of(VIREON_LIBRARY) + "' of '" TALLY_FAR_COMPONENT "', the loader's cache" },
	{ "a library's library missing", TALLY_THROUGH_COMPONENT, 126,
	  "tally_through.lib.so' needs libtallycore.so (through '" TALLYFRONT_LIBRARY "'), which is not found "
	  "(searched: the loader's cache and the system's library directories): install it, or give its "
	  "directory in the RUNPATH of '" TALLYFRONT_LIBRARY "' or in LD_LIBRARY_PATH\n" },
	{ "a library's library on LD_LIBRARY_PATH", TALLY_THROUGH_COMPONENT, 0, "",
	  { "LD_LIBRARY_PATH=" + directory_of(TALLYCORE_LIBRARY) } },

	{ "for another machine", REPORT_COMPONENT, 126,
	  "component.lib.so' is built for aarch64, and this machine is x86_64, so it cannot be loaded here: "
	  "build it for x86_64\n", { }, { machine("\xb7\x00") } },
	{ "for a machine of another word size", REPORT_COMPONENT, 126,
	  "is built for i386 (32-bit), and this machine is x86_64 (64-bit)", { },
	  { elf_class_32, machine("\x03\x00") } },
	{ "for a machine of another byte order", REPORT_COMPONENT, 126,
	  "is built for s390x (big-endian), and this machine is x86_64 (little-endian)", { },
	  { big_endian, { 18, std::string("\x00\x16", 2) } } },
	{ "for this machine, as copied", TALLY_COMPONENT, 0, "",
	  { "LD_LIBRARY_PATH=" + directory_of(TALLYCORE_LIBRARY) }, { machine("\x3e\x00") } },
};

class Check_component : public testing::TestWithParam<Component_case> { };

} // namespace

/* the case's component: a named pipe, a patched copy, or the file itself */
std::string component_of(Component_case const &c, Temp_file const &scratch)
{
	std::string const copy = scratch.dir.path + (c.component == "FIFO" ? "/fifo" : "/component.lib.so");
	if (c.component == "FIFO")
		return mkfifo(copy.c_str(), 0600) == 0 ? copy : "";
	if (c.patches.empty())
		return c.component;
	std::filesystem::copy_file(c.component, copy);
	std::fstream file(copy, std::ios::binary | std::ios::in | std::ios::out);
	for (Patch const &p : c.patches)
		file.seekp(p.offset).write(p.bytes.data(), (std::streamsize)p.bytes.size());
	return file.good() ? copy : "";
}

TEST_P(Check_component, is_judged_without_loading_it_as_a_start_judges_it)
{
	Component_case const &c = GetParam();
#if !defined(__x86_64__)
	if (!c.patches.empty())
		GTEST_SKIP() << "the patched headers are told apart from x86_64's";
#endif
	Temp_file const config("<config>\n\t<arg value=\"x\"/>\n</config>\n");
	std::string const component = component_of(c, config);
	ASSERT_FALSE(component.empty());

	for (bool const json : { false, true }) {
		std::vector<std::string> args { "--check", "--config", config.path, component };
		if (json)
			args.insert(args.begin() + 1, "--json");
		Process_result const r = run(args, "", c.env);

		EXPECT_EQ(r.status, c.status) << r.err;
		if (c.message.empty())
			EXPECT_EQ(r.err, "");
		else
			EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;

		/* the report is the configuration's, and nothing else is printed */
		Process_result const report_alone = json ? run({ "--check", "--json", "--config", config.path })
		                                         : run({ "--check", "--config", config.path });
		EXPECT_EQ(r.out, report_alone.out);

		/* a start ends as the check says, with its words: but on a named
		 * pipe, which the loader would wait on for a writer */
		if (json || c.component == "FIFO")
			continue;
		Process_result const started = run({ "--config", config.path, component }, "", c.env);
		EXPECT_EQ(started.status, c.status) << started.err;
		EXPECT_EQ(started.err, r.err);
	}
}

INSTANTIATE_TEST_SUITE_P(Components, Check_component, testing::ValuesIn(component_cases),
                         [] (auto const &info) { return test_name(info.param.text); });

TEST(Check_component, runs_no_code_of_the_component_nor_of_its_libraries)
{
	/* the library leaves its mark in the working directory when its code runs */
	Temp_file const config("<config/>");
	std::string const mark = config.dir.path + "/code-ran";
	Process_result const checked = run_process({ launcher, "--check", "--config", config.path,
	                                             CALLS_PLANTED_CODE_COMPONENT }, "", { }, config.dir.path);
	EXPECT_EQ(checked.status, 0) << checked.err;
	EXPECT_FALSE(std::filesystem::exists(mark));

	Process_result const started = run_process({ launcher, "--config", config.path,
	                                             CALLS_PLANTED_CODE_COMPONENT }, "", { }, config.dir.path);
	EXPECT_EQ(started.status, 0) << started.err;
	EXPECT_TRUE(std::filesystem::exists(mark));
}
