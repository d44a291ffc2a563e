#pragma once

/*
 * What the Qt a component loads makes of its environment: Qt's GUI module
 * with no display to connect to, a QT_QPA_PLATFORM that none of its
 * platform plug-ins provides, or an isolated view that holds none of its
 * plug-ins. Each ends in an abort far from the cause.
 */

#include <string>
#include <vector>

#include <ombrel-run/check/c_string_list.h>
#include <ombrel-run/check/check_report.h>
#include <ombrel-run/check/finding.h>

struct Qt_component
{
	std::string gui;                     /* Qt's GUI library it loads ("libQt6Gui.so.6"), or empty */
	std::string platforms_dir;           /* where that Qt's own platform plug-ins are, or empty */
	std::vector<std::string> platforms;  /* the platforms the plug-ins Qt finds provide */
	bool view_without_qt = false;        /* started under --isolate without --qt-view */
};

/* the findings for a component that loads 'qt' and receives 'argv' and 'environ' */
std::vector<Finding> qt_component_problems(Qt_component const &qt, C_string_list const &argv,
                                           C_string_list const &environ);

/* those findings as warnings of the report, of no place in the text, but of the kinds 'accepted' */
void tell_qt_component(Check_report &report, Qt_component const &qt, std::vector<std::string> const &accepted);
