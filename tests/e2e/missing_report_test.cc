/*
 * End to end: --report-missing names, when the component ends, every
 * environment variable it asked for that its environment does not set.
 */

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
			if (GetParam() && !traced_isolation_available(why))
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
	std::string const variables =
		"ombrel-run: the component asked for 4 environment variables that its environment does not "
		"set (give them with <env> or --env):\n"
		"  ASKED_WHILE_LOADING\n"
		"  ASKED_AND_MISSING\n"
		"  ASKED\\x1b[2JESCAPE\n"
		"  ASKED_SECURELY (secure_getenv)\n"
		"ombrel-run: while it was loaded, before main, its static constructors asked for "
		"1 environment variable (they see no environment at all):\n"
		"  ASKED_ONLY_WHILE_LOADING\n";
	/* isolated, the paths follow (see below) */
	EXPECT_EQ(GetParam() ? r.err.substr(0, variables.size()) : r.err, variables);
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
	EXPECT_EQ(report["missing_variables"], expected["missing_variables"]) << report.dump(1);
	EXPECT_EQ(report["missing_variables_not_listed"], 0) << report.dump(1);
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

namespace {

/* a listening socket at 'path', closed with the object */
struct Listening_socket
{
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);

	explicit Listening_socket(std::string const &path)
	{
		sockaddr_un address { };
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		if (bind(fd, (sockaddr *)&address, sizeof(address)) != 0 || listen(fd, 1) != 0)
			ADD_FAILURE() << "cannot listen at " << path;
	}
	~Listening_socket() { close(fd); }
};

}

TEST(Missing_report, under_isolate_names_each_path_the_view_lacks_with_the_bind_that_gives_it)
{
	std::string why;
	if (!traced_isolation_available(why))
		GTEST_SKIP() << why;

	/* a file outside the view; three links a bind brings, into a directory
	 * outside it; a read-only bind written to; a socket; a path the host lacks */
	Scratch_dir const host("paths");
	std::string const s = host.path;
	host.write("outside.txt", "x");
	std::filesystem::create_directories(s + "/targets");
	std::filesystem::create_directories(s + "/bound");
	std::filesystem::create_directories(s + "/read-only");
	for (char const *name : { "a", "b", "c" }) {
		host.write(std::string("targets/") + name, name);
		std::filesystem::create_symlink(s + "/targets/" + name, s + "/bound/" + name);
	}
	Listening_socket const socket(s + "/socket");
	/* a file the view has at another path, as the loader finds a library in its second directory */
	host.write("given.txt", "x");
	std::filesystem::create_symlink(s + "/given.txt", s + "/alias.txt");

	std::string config = "<config><arg value=\"reach\"/>";
	for (std::string const &arg : { "r:" + s + "/outside.txt", "r:" + s + "/bound/a", "r:" + s + "/bound/b",
	                               "r:" + s + "/bound/c", "w:" + s + "/read-only/new.txt",
	                               "c:" + s + "/socket", "r:" + s + "/absent", "r:" + s + "/alias.txt" })
		config += "<arg value=\"" + arg + "\"/>";
	Temp_file const config_file(config + "</config>");
	std::string const report_file = config_file.dir.path + "/report.json";

	Process_result const r = run({ "--isolate", "--json", "--report-missing", report_file,
	                               "--ro-bind", s + "/bound:" + s + "/bound",
	                               "--ro-bind", s + "/read-only:" + s + "/read-only",
	                               "--ro-bind", s + "/given.txt:" + s + "/given.txt",
	                               "--config", config_file.path, REACH_PATHS_COMPONENT });
	ASSERT_EQ(r.status, 0) << r.err;
	nlohmann::json const report = nlohmann::json::parse(read_file(report_file));
	auto bind = [&] (std::string const &option, std::string const &source, bool links,
	                 std::vector<std::string> const &paths) {
		return nlohmann::json { { "bind", option + " " + source + ":" + source }, { "source", source },
		                        { "writable", option == "--bind" }, { "through_links", links },
		                        { "paths", paths } };
	};
	nlohmann::json const expected_paths = {
		bind("--ro-bind", s + "/outside.txt", false, { s + "/outside.txt" }),
		bind("--bind", s + "/read-only", false, { s + "/read-only/new.txt" }),
		bind("--ro-bind", s + "/socket", false, { s + "/socket" }),
		bind("--ro-bind", s + "/targets", true, { s + "/bound/a", s + "/bound/b", s + "/bound/c" }),
	};
	/* of what the component reached for below the scratch directory (the
	 * loader looks for its cache and in library directories too) */
	nlohmann::json binds = nlohmann::json::array(), lacking = nlohmann::json::array();
	for (nlohmann::json const &b : report["missing_paths"])
		if (b["source"].get<std::string>().rfind(s, 0) == 0)
			binds.push_back(b);
	for (nlohmann::json const &p : report["missing_paths_the_host_lacks_too"])
		if (p.get<std::string>().rfind(s, 0) == 0)
			lacking.push_back(p);
	EXPECT_EQ(binds, expected_paths) << report.dump(1);
	EXPECT_EQ(lacking, nlohmann::json { s + "/absent" }) << report.dump(1);
	EXPECT_TRUE(report["missing_variables"].is_array()) << report.dump(1);
}
