#include <algorithm>

#include <ombrel-run/check/message.h>
#include <ombrel-run/check/near_miss.h>
#include <ombrel-run/check/qt_component.h>
#include <ombrel-run/check/qt_variables.h>
#include <ombrel-run/files/escape.h>

namespace {

	/* the index of the entry getenv finds for 'key', or the list's size */
	size_t entry_of(C_string_list const &environ, std::string_view key)
	{
		for (size_t i = 0; i < environ.size(); i++)
			if (environ[i].starts_with(key) && environ[i].size() > key.size() && environ[i][key.size()] == '=')
				return i;
		return environ.size();
	}

	/* Qt takes "-platform NAME" (or "--platform") before QT_QPA_PLATFORM */
	bool platform_argument(C_string_list const &argv)
	{
		for (size_t i = 1; i + 1 < argv.size(); i++)
			if (argv[i] == "-platform" || argv[i] == "--platform")
				return true;
		return false;
	}

	Finding no_display(Qt_component const &qt)
	{
		return { cat({ "the component links Qt's GUI module (", qt.gui, "), and its environment names no "
		               "DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: nothing of the launcher's own "
		               "environment is passed on, so Qt finds no display to connect to and aborts" }),
		         "pass the launcher's display with --env DISPLAY (or --env WAYLAND_DISPLAY), or set "
		         "QT_QPA_PLATFORM, to offscreen for no display at all", "qt-display" };
	}

	std::string joined(std::vector<std::string> const &names)
	{
		std::string all;
		for (std::string const &n : names)
			all += (all.empty() ? "" : ", ") + n;
		return all;
	}

	/* the platform meant, for the hint: Qt calls X11's "xcb" */
	std::string meant(std::string_view name, std::vector<std::string> const &platforms)
	{
		std::string folded(name);
		std::transform(folded.begin(), folded.end(), folded.begin(), [] (unsigned char c) { return (char)tolower(c); });
		bool const has_xcb = std::find(platforms.begin(), platforms.end(), "xcb") != platforms.end();
		if ((folded == "x11" || folded == "xorg" || folded == "x") && has_xcb)
			return "Qt names its X11 platform \"xcb\": write xcb";
		for (std::string const &p : platforms)
			if (folded == p || one_edit_apart(folded, p))
				return "did you mean " + p + "?";
		return "name one of them, or install the plug-in";
	}

	Finding isolated_without_qt(Qt_component const &qt)
	{
		return { cat({ "the component links Qt's GUI module (", qt.gui, "), and under --isolate its view "
		               "holds none of that Qt's plug-ins, fonts or QML modules: Qt finds no platform "
		               "plug-in there and aborts" }),
		         "add --qt-view, which gives the component read-only what the Qt it links needs "
		         "(--check --isolate --qt-view lists it)", "isolated-qt" };
	}

	Finding unknown_platform(Qt_component const &qt, C_string_list const &environ, size_t i)
	{
		std::string_view const value = environ[i].substr(sizeof "QT_QPA_PLATFORM");
		bool known = false;
		std::string_view first;
		for_each_qt_platform(value, [&] (std::string_view name) {
			if (first.empty())
				first = name;
			known |= std::find(qt.platforms.begin(), qt.platforms.end(), name) != qt.platforms.end(); });
		if (known || first.empty())
			return { };
		return { cat({ "environ[", std::to_string(i), "] sets QT_QPA_PLATFORM to ", quoted_excerpt(value),
		               ", but the component's Qt has no plug-in for ", quoted(first), " in ",
		               visible(qt.platforms_dir), " (it has ", joined(qt.platforms), "): Qt aborts" }),
		         meant(first, qt.platforms), "qt-platform" };
	}

	/* what its environment and arguments make of the Qt it loads */
	std::vector<Finding> environment_problems(Qt_component const &qt, C_string_list const &argv,
	                                          C_string_list const &environ)
	{
		if (qt.gui.empty() || platform_argument(argv))
			return { };
		size_t const platform = entry_of(environ, "QT_QPA_PLATFORM");
		if (platform == environ.size()) {
			if (entry_of(environ, "DISPLAY") == environ.size() && entry_of(environ, "WAYLAND_DISPLAY") == environ.size())
				return { no_display(qt) };
			return { };
		}
		if (qt.platforms_dir.empty() || qt.platforms.empty())
			return { };  /* where Qt's plug-ins are is not known: nothing to compare with */
		Finding const f = unknown_platform(qt, environ, platform);
		if (f.what.empty())
			return { };
		return { f };
	}
}


std::vector<Finding> qt_component_problems(Qt_component const &qt, C_string_list const &argv,
                                           C_string_list const &environ)
{
	std::vector<Finding> all;
	if (!qt.gui.empty() && qt.view_without_qt)
		all.push_back(isolated_without_qt(qt));
	for (Finding const &f : environment_problems(qt, argv, environ))
		all.push_back(f);
	return all;
}


void tell_qt_component(Check_report &report, Qt_component const &qt, std::vector<std::string> const &accepted)
{
	for (Finding const &f : qt_component_problems(qt, report.argv, report.environ)) {
		if (std::find(accepted.begin(), accepted.end(), f.kind) != accepted.end())
			report.accepted_warnings++;
		else
			report.diagnostics.push_back({ Diagnostic::WARNING, { }, f.what, f.hint, f.kind });
	}
	if (report.status != Check_report::MALFORMED)
		report.status = report.warnings() ? Check_report::WARNINGS : Check_report::CLEAN;
}
