/*
 * End to end: --bind shows host files to the component without
 * touching the host, for root and for an unprivileged user.
 */

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/readable_by_others.h>
#include <e2e/launcher_run.h>
#include <support/binds_here.h>

TEST(Bind, presents_files_without_touching_the_host)
{
	SKIP_UNLESS_BINDS_POSSIBLE();
	Temp_file const data("payload", "data.txt");
	std::string const dir = data.path.substr(0, data.path.rfind('/'));

	Temp_file const config("<config><env key=\"READ_FILES\" value=\"/qt/data/file.txt:"
	                       "/tmp/vireon-bind-test/dir/data.txt:" + data.path + "\"/></config>");

	/* binds in a new tree, below an existing host directory, and the plug-in */
	Process_result const r = run({ "--bind", data.path + ":/qt/data/file.txt",
	                               "--bind", dir + ":/tmp/vireon-bind-test/dir",
	                               "--bind", PLUGIN_WITH_INIT + std::string(":") + plugin_dst,
	                               "--config", config.path, report });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("plugin: configuration handed over 0 times"), std::string::npos) << r.err;

	/* the binds, and the host's own files beside them */
	EXPECT_NE(r.out.find("file /qt/data/file.txt: payload\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("file /tmp/vireon-bind-test/dir/data.txt: payload\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("file " + data.path + ": payload\n"), std::string::npos) << r.out;

	struct stat st;
	EXPECT_NE(stat("/qt", &st), 0);
	EXPECT_NE(stat("/tmp/vireon-bind-test", &st), 0);
}

TEST(Bind, works_for_an_unprivileged_user_through_a_user_namespace)
{
	std::vector<std::string> prefix;
	if (geteuid() == 0) {
		if (access("/usr/bin/setpriv", X_OK) != 0)
			GTEST_SKIP() << "setpriv is needed to drop root";
		for (std::string const &p : { launcher, report, std::string(PLUGIN_WITH_INIT) })
			if (!readable_by_others(p))
				GTEST_SKIP() << closed_to_others_reason(p);
		prefix = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
	}
	prefix.push_back(launcher);
	for (std::string const &a : { std::string("--bind"), PLUGIN_WITH_INIT + std::string(":") + plugin_dst, report })
		prefix.push_back(a);

	Process_result const r = run_process(prefix);
	if (r.err.find("cannot create a user and mount namespace") != std::string::npos)
		GTEST_SKIP() << "user namespaces are not allowed here: " << r.err;
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "plugin: configuration handed over 0 times, has config=no, HOST_MARK=unset\n"
	                 "plugin: on the framework's log\n");
	EXPECT_NE(r.out.find("argv[0]=vireon\n"), std::string::npos) << r.out;
}
