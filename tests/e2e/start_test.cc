/*
 * End to end: how a component's code is found and bound when it starts,
 * whatever its build settings and the current directory are.
 */

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

std::string const launcher = OMBREL_RUN;

/* one tag's values of 'readelf -d', such as NEEDED or RUNPATH */
std::vector<std::string> dynamic_entries(std::string const &file, std::string const &tag)
{
	Process_result const r = run_process({ READELF, "-d", file });
	EXPECT_EQ(r.status, 0) << r.err;

	std::vector<std::string> values;
	std::istringstream lines(r.out);
	for (std::string line; std::getline(lines, line); ) {
		if (line.find("(" + tag + ")") == std::string::npos)
			continue;
		size_t const open = line.find('['), close = line.rfind(']');
		values.push_back(line.substr(open + 1, close - open - 1));
	}
	return values;
}

std::string const report_out = "argc=1\nargv[0]=vireon\nargv[1]=null\nargv[0] writable=yes\n"
                               "envp is environ=yes\nenviron[0]=null\n";

} // namespace


TEST(Start, runpaths_have_no_empty_entries)
{
	/* an empty entry is the current directory to the loader */
	for (std::string const &file : { launcher, std::string(VIREON_LIBRARY), std::string(PLATFORM_LIBRARY),
	                                std::string(HELLO_COMPONENT), std::string(REPORT_COMPONENT) })
		for (std::string const &runpath : dynamic_entries(file, "RUNPATH")) {
			std::string const padded = ":" + runpath + ":";
			EXPECT_EQ(padded.find("::"), std::string::npos) << file << ": RUNPATH [" << runpath << "]";
		}
}

TEST(Start, no_library_is_looked_up_in_the_current_directory)
{
	/* libraries planted where a careless search would find them */
	Scratch_dir const dir("cwd");
	std::string const planted = PLANTED_LIBRARY;
	std::vector<std::string> const names = { "libc.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libm.so.6",
	                                         "libombrel_platform.so.0", "vireon.lib.so" };
	for (std::string const &name : names)
		ASSERT_EQ(symlink(planted.c_str(), (dir.path + "/" + name).c_str()), 0);

	Process_result const r = run_process({ "/bin/sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\"", "sh",
	                                       dir.path, launcher, REPORT_COMPONENT });

	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, report_out);
	EXPECT_EQ(r.status, 0);
}

TEST(Start, launcher_serves_the_platform_whatever_the_library_path)
{
	/* the environment names a directory holding another platform library */
	Scratch_dir const dir("library-path");
	ASSERT_EQ(symlink(PLANTED_LIBRARY, (dir.path + "/libombrel_platform.so.0").c_str()), 0);

	Process_result const r = run_process({ "/usr/bin/env", "LD_LIBRARY_PATH=" + dir.path,
	                                       launcher, REPORT_COMPONENT });

	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, report_out);
	EXPECT_EQ(r.status, 0);
}

TEST(Start, launcher_serves_the_platform_without_loading_a_copy)
{
	/* the loader says which files it loads: vireon.lib.so, never the platform library */
	Process_result const r = run_process({ "/usr/bin/env", "LD_DEBUG=files", launcher, REPORT_COMPONENT });
	EXPECT_EQ(r.out, report_out);
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.err.find("vireon.lib.so"), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("libombrel_platform"), std::string::npos) << r.err;
}

TEST(Start, component_needs_vireon_and_only_the_libraries_it_uses)
{
	/* hello calls printf only: no C++ runtime, no platform library */
	std::set<std::string> needed;
	for (std::string const &library : dynamic_entries(HELLO_COMPONENT, "NEEDED"))
		if (library.rfind("libasan.", 0) != 0 && library.rfind("libubsan.", 0) != 0)
			needed.insert(library);   /* the sanitizers' runtimes come with their builds */
	EXPECT_EQ(needed, (std::set<std::string> { "vireon.lib.so", "libc.so.6" }));
}

TEST(Start, component_starts_under_any_visibility_preset)
{
	for (std::string const component : { HIDDEN_PRESET_BEFORE_COMPONENT, HIDDEN_PRESET_AFTER_COMPONENT }) {
		Process_result const r = run_process({ launcher, component });
		EXPECT_EQ(r.err, "") << component;
		EXPECT_EQ(r.out, report_out) << component;
		EXPECT_EQ(r.status, 0) << component;
	}
}
