#pragma once

/*
 * --qt-view: what a Qt 6 component needs of the Qt installation it
 * links, besides the objects it starts with, all read-only at their
 * paths: Qt's plug-in and QML directories (QtCore's own paths), the
 * libraries that those plug-ins load later, and the data that Qt's
 * libraries read where the component links them: fontconfig's
 * configuration, the directories it names and links into, its fonts and
 * cache; xkbcommon's keyboard data; the time zone; the C library's
 * locales.
 */

#include <string>
#include <vector>

#include <ombrel-run/command_line/bind_option.h>

struct Qt_view
{
	std::vector<Bind>        binds;      /* each DST is its SRC */
	std::vector<std::string> libraries;  /* loaded by plug-ins, after the start */
};

/* the view for a component that starts with 'objects', or false and 'error' */
bool qt_view(std::vector<std::string> const &objects, Qt_view &view, std::string &error);

struct View_bind;

/*
 * The Qt view added to the view's shared objects and binds, for a
 * component that starts with 'objects': a bind of the user's at or above
 * a path of it gives that path. 'added' names each DST it adds.
 */
bool add_qt_view(std::vector<View_bind> &objects, std::vector<Bind> &binds,
                 std::vector<std::string> &added, std::string &error);
