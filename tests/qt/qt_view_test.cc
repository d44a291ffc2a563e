/*
 * ombrel-run --isolate --qt-view: each kind of Qt program (an event loop,
 * an offscreen painter, a widgets window, a QML scene, and one that shows
 * the time zone and locale Qt takes) gives exactly the plain program's
 * output and status with that option and nothing else;
 * --check lists what it adds.
 */

#include <QLibraryInfo>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <e2e/isolated_view_lines.h>
#include <support/isolation.h>
#include <support/process.h>

#ifdef QT_VIEW_QUICK_COMPONENT

namespace {

struct Program
{
	char const              *name;
	char const              *component;
	char const              *plain;
	std::vector<std::string> args;   /* after argv[0] */
	std::vector<std::string> env;
};

/* the runtime directory is the private /tmp inside, the host's /tmp outside: the same path */
std::vector<std::string> const gui_env = { "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=/tmp",
                                           "LANG=C.UTF-8" };

std::vector<Program> const programs = {
	{ "core", QT_VIEW_CORE_COMPONENT, QT_VIEW_CORE_PLAIN, { "--verbose", "a file.txt" },
	  { "GREETING=hello", "LANG=C.UTF-8" } },
	{ "paint", TEXT_PAINTER_COMPONENT, TEXT_PAINTER_PLAIN, { }, gui_env },
	{ "widgets", QT_VIEW_WIDGETS_COMPONENT, QT_VIEW_WIDGETS_PLAIN, { }, gui_env },
	{ "quick", QT_VIEW_QUICK_COMPONENT, QT_VIEW_QUICK_PLAIN, { },
	  { "QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software", "XDG_RUNTIME_DIR=/tmp", "LANG=C.UTF-8" } },
	/* the system's time zone by its name, another by its name, the locale */
	{ "time", QT_VIEW_TIME_COMPONENT, QT_VIEW_TIME_PLAIN, { }, { "LANG=C.UTF-8" } },
};

std::string config_of(Program const &p)
{
	std::string text = "<config><arg value=\"" + std::string(p.name) + "\"/>";
	for (std::string const &a : p.args)
		text += "<arg value=\"" + a + "\"/>";
	for (std::string const &e : p.env)
		text += "<env key=\"" + e.substr(0, e.find('=')) + "\" value=\"" + e.substr(e.find('=') + 1) + "\"/>";
	return text + "</config>";
}

/* the plain program with exactly the configuration's environment */
Process_result run_plain(Program const &p)
{
	std::vector<std::string> argv = { "/usr/bin/env", "-i" };
	argv.insert(argv.end(), p.env.begin(), p.env.end());
	argv.push_back(p.plain);
	argv.insert(argv.end(), p.args.begin(), p.args.end());
	return run_process(argv);
}

} // namespace


TEST(Qt_view, each_kind_of_program_gives_the_plain_programs_output_and_status)
{
	std::string why;
	if (!isolation_available(why))
		GTEST_SKIP() << why;

	for (Program const &p : programs) {
		SCOPED_TRACE(p.name);
		Process_result const plain = run_plain(p);
		ASSERT_EQ(plain.status, 0) << plain.err;
		ASSERT_FALSE(plain.out.empty());

		Process_result const isolated = run_process({ OMBREL_RUN, "--isolate", "--qt-view",
		                                              "--config", "-", p.component }, config_of(p));
		EXPECT_EQ(isolated.status, plain.status) << isolated.err;
		EXPECT_TRUE(isolated.out == plain.out)
			<< "the output differs (" << isolated.out.size() << " bytes, plain " << plain.out.size()
			<< "): " << isolated.err;
	}
}


TEST(Qt_view, check_lists_qts_directories_and_the_libraries_plugins_load)
{
	Program const &quick = programs[3];
	Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
	                                       "--config", "-", quick.component }, config_of(quick));
	EXPECT_EQ(r.status, 0) << r.err;
	for (QLibraryInfo::LibraryPath const path : { QLibraryInfo::PluginsPath, QLibraryInfo::QmlImportsPath })
		EXPECT_NE(r.out.find("\n  " + QLibraryInfo::path(path).toStdString()
		                     + ": read-only, what Qt or its libraries read (--qt-view)\n"), std::string::npos)
			<< r.out;
	EXPECT_NE(r.out.find("/libQt6QmlWorkerScript.so.6: read-only, a library Qt's plug-ins load (--qt-view)\n"),
	          std::string::npos) << r.out;
	EXPECT_NE(r.out.find("\n  /etc/fonts: read-only, what Qt or its libraries read (--qt-view)\n"),
	          std::string::npos) << r.out;

	/* without QtQml nothing loads QML's plug-ins: neither they nor their libraries are there */
	Program const &core = programs[0];
	Process_result const c = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
	                                       "--config", "-", core.component }, config_of(core));
	EXPECT_EQ(c.status, 0) << c.err;
	EXPECT_EQ(c.out.find(QLibraryInfo::path(QLibraryInfo::QmlImportsPath).toStdString()), std::string::npos) << c.out;
	EXPECT_EQ(c.out.find("libQt6QmlWorkerScript"), std::string::npos) << c.out;
	/* nor the plug-ins that only QtGui loads: none of their libraries, QtGui first */
	EXPECT_EQ(c.out.find("libQt6Gui"), std::string::npos) << c.out;
	EXPECT_NE(c.out.find(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + ": "), std::string::npos) << c.out;
}


/*
 * The view of each kind of program is the same by its absolute path and
 * by a relative one, and starts it with the objects the loader maps
 */
TEST(Qt_view, check_gives_each_program_the_loaders_objects_by_any_path)
{
	std::set<std::string> const launchers = loader_objects(OMBREL_RUN);
	for (Program const &p : programs) {
		SCOPED_TRACE(p.name);
		std::string const component = p.component;
		std::string const directory = component.substr(0, component.rfind('/'));
		Process_result const absolute = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
		                                              "--config", "-", component }, config_of(p));
		Process_result const relative = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
		                                              "--config", "-", "." + component.substr(directory.size()) },
		                                            config_of(p), { }, directory);
		EXPECT_EQ(absolute.status, 0) << absolute.err;
		std::string const view = isolated_view_of(absolute.out);
		EXPECT_EQ(isolated_view_of(relative.out), view);

		std::set<std::string> expected = loader_objects(component);
		expected.insert(launchers.begin(), launchers.end());
		EXPECT_EQ(view_shared_objects(view), expected) << view;
	}
}

#else

TEST(Qt_view, each_kind_of_program_gives_the_plain_programs_output_and_status)
{
	GTEST_SKIP() << "Qt 6 Widgets or Quick not found: bash .ci/install-deps --qt";
}

#endif


TEST(Qt_view, needs_isolate_and_a_component_that_links_qt)
{
	Process_result const alone = run_process({ OMBREL_RUN, "--qt-view", HELLO_COMPONENT });
	EXPECT_EQ(alone.status, 125);
	EXPECT_NE(alone.err.find("option '--qt-view' needs '--isolate'"), std::string::npos) << alone.err;

	Process_result const no_qt = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
	                                           "--config", "-", HELLO_COMPONENT }, "<config/>");
	EXPECT_EQ(no_qt.status, 125);
	EXPECT_NE(no_qt.err.find("--qt-view: the component links no Qt 6"), std::string::npos) << no_qt.err;
}


TEST(Qt_view, qts_paths_are_the_linked_qtcores_own)
{
	std::string const core = FAKE_QT_BESIDE_CORE;
	std::string const prefix = core.substr(0, core.rfind("/lib/"));
	struct Case
	{
		char const *component;
		int         status;
		std::string says;
	};
	Case const cases[] = {
		/* a relocatable Qt: the prefix is where its library lies, not the compiled-in one */
		{ FAKE_QT_BESIDE_COMPONENT, 0,
		  "\n  " + prefix + "/plugins: read-only, what Qt or its libraries read (--qt-view)\n" },
		{ FAKE_QT_CLIMBING_COMPONENT, 125, "its compiled-in paths are not where QtCore 6 keeps them" },
		{ FAKE_QT_NONE_COMPONENT, 125, "it holds no compiled-in prefix (is it Qt 6's QtCore?)" },
	};
	for (Case const &c : cases) {
		SCOPED_TRACE(c.component);
		Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
		                                       "--config", "-", c.component }, "<config/>");
		EXPECT_EQ(r.status, c.status) << r.err;
		EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
		EXPECT_EQ(r.out.find("/nowhere"), std::string::npos) << r.out;
	}
}


/* what a library reads is shown where a plug-in alone needs the library */
TEST(Qt_view, shows_what_a_library_only_a_plugin_needs_reads)
{
#ifdef FAKE_QT_FONTCONFIG_PLUGIN
	Process_result const r = run_process({ OMBREL_RUN, "--check", "--isolate", "--qt-view",
	                                       "--config", "-", FAKE_QT_BESIDE_COMPONENT }, "<config/>");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out.find("libfontconfig.so.1: read-only, a shared object the component starts with"),
	          std::string::npos) << r.out;
	EXPECT_NE(r.out.find("libfontconfig.so.1: read-only, a library Qt's plug-ins load (--qt-view)\n"),
	          std::string::npos) << r.out;
	EXPECT_NE(r.out.find("\n  /etc/fonts: read-only, what Qt or its libraries read (--qt-view)\n"),
	          std::string::npos) << r.out;
#else
	GTEST_SKIP() << "fontconfig's library not found: apt-get install libfontconfig1";
#endif
}
