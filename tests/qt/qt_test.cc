/*
 * End to end with Qt 6: the example components, started by ombrel-run
 * through vireon.lib.so, see exactly their configuration.
 */

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

// An empty 'config' leaves out --config altogether instead of naming an empty file; otherwise it
// is the path of a configuration file. Variables in 'host_env' stand for the host's side, so that
// a test can see whether they reach the component.
Process_result start(std::string const &component, std::string const &config = "",
                     std::vector<std::string> const &host_env = {})
{
	if (config.empty())
		return run_process({ OMBREL_RUN, component }, "", host_env);
	return run_process({ OMBREL_RUN, "--config", config, component }, "", host_env);
}

// The launcher's path with links and relative parts resolved, as Qt reports the application file:
// the tests below expect the launcher there, not the component. If the path cannot be resolved,
// the result is empty.
std::string launcher_path()
{
	char path[PATH_MAX];
	return realpath(OMBREL_RUN, path) ? path : "";
}

} // namespace


TEST(Qt_paint, draws_on_the_offscreen_platform_and_writes_a_png)
{
	Scratch_dir const scratch("qt");
	std::string const image = scratch.path + "/picture.png";
	std::string const config = scratch.write("config.xml",
		"<config><arg value=\"paint\"/><arg value=\"" + image + "\"/>"
		"<env key=\"QT_QPA_PLATFORM\" value=\"offscreen\"/>"
		"<env key=\"XDG_RUNTIME_DIR\" value=\"" + scratch.path + "\"/></config>");
	// Qt warns about a runtime directory with permissions other than 0700, which would break the
	// check below that standard error stays empty.
	chmod(scratch.path.c_str(), 0700);

	Process_result const r = start(PAINT_COMPONENT, config);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, "wrote 160x90 image to " + image + " on the offscreen platform\n");

	QImageReader reader(QString::fromStdString(image));
	EXPECT_EQ(reader.format(), "png");
	QImage const picture = reader.read();
	// A null image has no pixels to compare, so the test stops here and gives the reader's reason.
	ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
	EXPECT_EQ(picture.size(), QSize(160, 90));

	/* the sun, the grass, the sky */
	EXPECT_EQ(picture.pixelColor(120, 30), QColor(250, 200, 40));
	EXPECT_EQ(picture.pixelColor(10, 80), QColor(40, 140, 60));
	// Of the sky only the blue part is fixed; its red and green are left open.
	EXPECT_EQ(picture.pixelColor(10, 0).blue(), 200);
}

TEST(Qt_arguments, arrive_byte_for_byte_and_the_host_environment_stays_out)
{
	Scratch_dir const scratch("qt");
	std::string const config = scratch.write("config.xml",
		"<config>\n"
		"  <arg value=\"arguments\"/>\n"
		"  <arg value=\"  two  words \"/>\n"
		"  <arg value=\"Gr\xc3\xbc\xc3\x9f" "e, \xe2\x9c\x93\"/>\n"
		"  <arg value=\"a &amp; b &lt;\"/>\n"
		"  <arg value=\"\"/>\n"
		"  <env key=\"GREETING\" value=\"from the configuration\"/>\n"
		"  <env key=\"LANG\" value=\"C.UTF-8\"/>\n"
		"</config>\n");

	Process_result const r = start(ARGUMENTS_COMPONENT, config, { "GREETING=from the host", "HOST_ONLY=1" });
	/* the whitespace and the references arrive as written, which the launcher points out */
	EXPECT_EQ(r.err, "ombrel-run: " + config + ":3:3: warning: argv[1] is \"  two  words \": the value "
	                 "begins and ends with whitespace, which arrives as written; remove the whitespace "
	                 "inside the quotes of 'value' if it is not meant [-Wwhitespace]\n"
	                 "ombrel-run: " + config + ":5:3: warning: argv[3] is \"a &amp; b &lt;\": entity "
	                 "references arrive as written, not decoded; write the characters themselves [-Wentity-reference]\n");
	EXPECT_EQ(r.out,
		"argument 0: [arguments]\n"
		"argument 1: [  two  words ]\n"
		"argument 2: [Gr\xc3\xbc\xc3\x9f" "e, \xe2\x9c\x93]\n"
		"argument 3: [a &amp; b &lt;]\n"
		"argument 4: []\n"
		"environment entries: 2\n"
		"GREETING: [from the configuration]\n"
		"application file: " + launcher_path() + "\n");
	EXPECT_EQ(r.status, 0);
}

TEST(Qt_arguments, without_configuration_qt_sees_an_empty_environment)
{
	Process_result const r = start(ARGUMENTS_COMPONENT);
	EXPECT_EQ(r.err, "");
	// With no <arg> to supply it, argument 0 is "vireon".
	EXPECT_EQ(r.out,
		"argument 0: [vireon]\n"
		"environment entries: 0\n"
		"GREETING: [(not set)]\n"
		"application file: " + launcher_path() + "\n");
	EXPECT_EQ(r.status, 0);
}

TEST(Qt_arguments, the_missing_report_names_what_qt_asked_for_through_qgetenv)
{
	Scratch_dir const scratch("qt");
	std::string const config = scratch.write("config.xml",
		"<config><arg value=\"arguments\"/><env key=\"LANG\" value=\"C.UTF-8\"/></config>");
	std::string const report = scratch.path + "/report.txt";
	Process_result const r = run_process({ OMBREL_RUN, "--report-missing", report, "--config", config,
	                                       ARGUMENTS_COMPONENT });
	ASSERT_EQ(r.status, 0) << r.err;
	std::ifstream in(report);
	std::string const text((std::istreambuf_iterator<char>(in)), {});
	/* asked by QCoreApplication's event loop, set by nobody (the example's
	 * GREETING it reads from environ, which no call tells) */
	EXPECT_EQ(text.find("ombrel-run: the component asked for "), 0u) << text;
	EXPECT_NE(text.find("\n  QT_NO_GLIB\n"), std::string::npos) << text;
	/* set by the configuration */
	EXPECT_EQ(text.find("\n  LANG\n"), std::string::npos) << text;
}
