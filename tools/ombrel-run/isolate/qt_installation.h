#pragma once

/*
 * Where a Qt 6 installation keeps what Qt loads after the start, read
 * from the libQt6Core a component links, as that library computes it:
 * its compiled-in prefix and the paths relative to it. No qt.conf is
 * read: in an isolated root the launcher's directory, where Qt would
 * look for one, holds the launcher alone.
 */

#include <string>
#include <vector>

struct Qt_installation
{
	std::string prefix;
	std::string libraries;   /* QLibraryInfo::LibrariesPath */
	std::string plugins;     /* QLibraryInfo::PluginsPath */
	std::string qml;         /* QLibraryInfo::QmlImportsPath */
	std::vector<std::string> zoneinfo;  /* the time zone directories Qt looks in */
	std::vector<std::string> zone_names; /* the files Qt reads the system's zone's name from */
};

/* the installation of the libQt6Core at 'core', or false and 'error' */
bool read_qt_installation(std::string const &core, Qt_installation &qt, std::string &error);
