/*
 * The Qt painter under ombrel-run --isolate, with Qt's binds given by hand
 * rather than by --qt-view: the same picture as without --isolate;
 * without Qt's plug-in directory, Qt's own message that it found no
 * platform plug-in.
 */

#include <QLibraryInfo>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/isolation.h>
#include <support/process.h>
#include <support/scratch_dir.h>

namespace {

std::string read_file(std::string const &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string plugin_directory()
{
	return QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
}

/* the painter's configuration: the picture and Qt's runtime directory in 'dir' */
std::string paint_config(std::string const &dir, std::string const &image, std::string const &extra = "")
{
	return "<config><arg value=\"paint\"/><arg value=\"" + image + "\"/>"
	       "<env key=\"QT_QPA_PLATFORM\" value=\"offscreen\"/>"
	       "<env key=\"XDG_RUNTIME_DIR\" value=\"" + dir + "\"/>" + extra + "</config>";
}

} // namespace


TEST(Qt_isolate, the_painter_writes_the_same_picture_with_binds_given_by_hand)
{
	std::string why;
	if (!isolation_available(why))
		GTEST_SKIP() << why;

	Scratch_dir const scratch("qt-isolate");
	chmod(scratch.path.c_str(), 0700);
	std::string const plain = scratch.path + "/plain.png", isolated = scratch.path + "/isolated.png";

	Process_result const p = run_process({ OMBREL_RUN, "--config", "-", PAINT_COMPONENT },
	                                     paint_config(scratch.path, plain));
	ASSERT_EQ(p.status, 0) << p.err;

	/* binds by hand: Qt's plug-ins, the fonts and their cache where the host has
	 * them, a place to write; fontconfig's own cache in the private /tmp */
	std::string const plugins = plugin_directory();
	std::vector<std::string> args = { OMBREL_RUN, "--isolate", "--ro-bind", plugins + ":" + plugins,
	                                  "--bind", scratch.path + ":" + scratch.path };
	bool fonts = true;
	for (std::string const dir : { "/etc/fonts", "/usr/share/fonts", "/var/cache/fontconfig" }) {
		struct stat st;
		if (stat(dir.c_str(), &st) == 0)
			args.insert(args.end(), { "--ro-bind", dir + ":" + dir });
		else
			fonts = false;
	}
	args.insert(args.end(), { "--config", "-", PAINT_COMPONENT });
	Process_result const i = run_process(args, paint_config(scratch.path, isolated,
		"<env key=\"XDG_CACHE_HOME\" value=\"/tmp/cache\"/>"));
	ASSERT_EQ(i.status, 0) << i.err;
	EXPECT_EQ(i.out, "wrote 160x90 image to " + isolated + " on the offscreen platform\n");
	if (fonts) {
		EXPECT_EQ(i.err.find("Fontconfig error"), std::string::npos) << i.err;
	}

	std::string const expected = read_file(plain);
	ASSERT_FALSE(expected.empty());
	EXPECT_TRUE(read_file(isolated) == expected) << "the pictures differ";
}


TEST(Qt_isolate, without_the_plugin_directory_qt_finds_no_platform)
{
	std::string why;
	if (!isolation_available(why))
		GTEST_SKIP() << why;

	Scratch_dir const scratch("qt-isolate");
	chmod(scratch.path.c_str(), 0700);
	std::string const image = scratch.path + "/picture.png";

	Process_result const r = run_process({ OMBREL_RUN, "--isolate",
		"--bind", scratch.path + ":" + scratch.path, "--config", "-", PAINT_COMPONENT },
		paint_config(scratch.path, image));
	EXPECT_NE(r.status, 0);
	EXPECT_NE(r.err.find("Could not find the Qt platform plugin \"offscreen\""), std::string::npos) << r.err;
	struct stat st;
	EXPECT_NE(stat(image.c_str(), &st), 0);
}


TEST(Qt_isolate, text_is_drawn_in_the_plain_programs_font_with_binds_given_by_hand_and_the_report_names_what_it_lacks)
{
	std::string why;
	if (!traced_isolation_available(why))
		GTEST_SKIP() << why;
	std::string const fontconfig = "/usr/share/fontconfig/conf.avail";
	std::vector<std::string> const font_dirs = { "/etc/fonts", "/usr/share/fonts", fontconfig };
	for (std::string const &dir : font_dirs)
		if (access(dir.c_str(), R_OK) != 0)
			GTEST_SKIP() << dir << " is missing: no fonts to compare";

	Scratch_dir const scratch("qt-isolate");
	chmod(scratch.path.c_str(), 0700);
	std::string const env = "QT_QPA_PLATFORM=offscreen", runtime = "XDG_RUNTIME_DIR=" + scratch.path;
	Process_result const plain = run_process({ TEXT_PAINTER_PLAIN }, "", { env, runtime });
	ASSERT_EQ(plain.status, 0) << plain.err;
	ASSERT_FALSE(plain.out.empty());

	std::string const plugins = plugin_directory(), report = scratch.path + "/report.txt";
	std::string const config = scratch.write("config.xml",
		"<config><arg value=\"paint\"/><env key=\"QT_QPA_PLATFORM\" value=\"offscreen\"/>"
		"<env key=\"XDG_RUNTIME_DIR\" value=\"" + scratch.path + "\"/>"
		"<env key=\"XDG_CACHE_HOME\" value=\"/tmp/cache\"/></config>");
	auto isolated = [&] (bool with_fontconfig) {
		std::vector<std::string> args = { OMBREL_RUN, "--isolate", "--report-missing", report,
		                                  "--ro-bind", plugins + ":" + plugins,
		                                  "--bind", scratch.path + ":" + scratch.path };
		for (std::string const &dir : font_dirs)
			if (dir != fontconfig || with_fontconfig)
				args.insert(args.end(), { "--ro-bind", dir + ":" + dir });
		args.insert(args.end(), { "--config", config, TEXT_PAINTER_COMPONENT });
		return run_process(args);
	};

	/* without fontconfig's conf.avail the text is drawn, in another font, and the report says why */
	Process_result const lacking = isolated(false);
	ASSERT_EQ(lacking.status, 0) << lacking.err;
	EXPECT_TRUE(lacking.out != plain.out) << "the same picture without fontconfig's configuration";
	std::string const text = read_file(report);
	EXPECT_NE(text.find("\n  --ro-bind " + fontconfig + ":" + fontconfig), std::string::npos) << text;
	EXPECT_NE(text.find("\n      /etc/fonts/conf.d/"), std::string::npos) << text;

	Process_result const given = isolated(true);
	ASSERT_EQ(given.status, 0) << given.err;
	EXPECT_TRUE(given.out == plain.out) << "the pictures differ";
}
