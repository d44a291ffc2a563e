/*
 * However the component is named (absolute, relative, with '.', '..' or
 * doubled slashes): --check --isolate shows it exactly the shared objects
 * the loader maps for it and for the launcher, whatever LD_LIBRARY_PATH
 * the launcher is started with (which the check of the component follows
 * and the isolated start does not), and the check's verdict on it is the
 * same.
 */

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <e2e/isolated_view_lines.h>
#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

std::string const component = HELLO_COMPONENT;

std::string directory_of(std::string const &path) { return std::filesystem::path(path).parent_path().string(); }

std::string name_of(std::string const &path) { return std::filesystem::path(path).filename().string(); }

struct Naming
{
	char const              *how;
	std::string              path;
	std::string              cwd;
	std::vector<std::string> env { };
};

std::string check_view(Naming const &n)
{
	Scratch_dir const scratch("component-naming");
	std::string const config = scratch.write("config.xml", "<config/>");
	Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--config", config, n.path },
	                                     "", n.env, n.cwd);
	EXPECT_EQ(r.status, 0) << n.how << ": " << r.err;
	return isolated_view_of(r.out);
}

} // namespace


TEST(Component_naming, gives_the_view_the_objects_the_loader_lists)
{
	/* copies of libraries the component needs, which LD_LIBRARY_PATH makes the check find */
	Scratch_dir const other("component-naming-library");
	std::filesystem::copy_file(VIREON_LIBRARY, other.path + "/vireon.lib.so");
	std::filesystem::copy_file(PLATFORM_LIBRARY, other.path + "/libombrel_platform.so.0");

	std::string const directory = directory_of(component), name = name_of(component);
	std::string const parent = directory_of(directory), last_dir = name_of(directory);
	std::string const view = check_view({ "absolute", component, "/" });
	std::set<std::string> expected = loader_objects(component);
	std::set<std::string> const launchers = loader_objects(OMBREL_RUN);
	expected.insert(launchers.begin(), launchers.end());
	EXPECT_EQ(view_shared_objects(view), expected) << view;

	for (Naming const &n : std::vector<Naming> {
		{ "relative", last_dir + "/" + name, parent },
		{ "in the working directory", "./" + name, directory },
		{ "with '.' and doubled slashes", parent + "//./" + last_dir + "/" + name, "/" },
		{ "through '..'", "../" + last_dir + "/" + name, directory },
		{ "with another vireon.lib.so on LD_LIBRARY_PATH", component, "/", { "LD_LIBRARY_PATH=" + other.path } },
		{ "relative, with it on LD_LIBRARY_PATH", "./" + name, directory, { "LD_LIBRARY_PATH=" + other.path } } })
		EXPECT_EQ(check_view(n), view) << n.how;
}


TEST(Component_naming, gives_the_same_verdict_on_a_library_the_loader_does_not_find)
{
	std::string const tally = TALLY_COMPONENT;
	std::string const directory = directory_of(tally), name = name_of(tally);
	std::string const parent = directory_of(directory), last_dir = name_of(directory);
	Scratch_dir const scratch("component-naming");
	std::string const config = scratch.write("config.xml", "<config/>");
	for (Naming const &n : std::vector<Naming> {
		{ "absolute", tally, "/" },
		{ "relative", last_dir + "/" + name, parent },
		{ "in the working directory", "./" + name, directory },
		{ "bare", name, directory },
		{ "with '.' and doubled slashes", parent + "//./" + last_dir + "/" + name, "/" },
		{ "through '..'", "../" + last_dir + "/" + name, directory } }) {
		Process_result const r = run_process({ OMBREL_RUN, "--check", "--config", config, n.path }, "", { }, n.cwd);
		EXPECT_EQ(r.status, 126) << n.how << ": " << r.err;
		EXPECT_NE(r.err.find("'" + n.path + "' needs libtallycore.so, which is not found"), std::string::npos)
			<< n.how << ": " << r.err;
	}
}
