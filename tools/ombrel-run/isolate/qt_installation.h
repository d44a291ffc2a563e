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

#include <ombrel-run/files/mapped_file.h>

struct Qt_installation
{
	std::string prefix;
	std::string libraries;   /* QLibraryInfo::LibrariesPath */
	std::string plugins;     /* QLibraryInfo::PluginsPath */
	std::string qml;         /* QLibraryInfo::QmlImportsPath */
};

/* the installation of the libQt6Core at 'core', mapped as 'file', or false and 'error' */
bool read_qt_installation(std::string const &core, Mapped_file const &file, Qt_installation &qt,
                          std::string &error);

struct Qt_time_zone_paths
{
	std::vector<std::string> zoneinfo;  /* the time zone directories Qt looks in */
	std::vector<std::string> names;     /* the files Qt reads the system's zone's name from */
};

/* those the libQt6Core mapped as 'file' names itself */
Qt_time_zone_paths qt_time_zone_paths(Mapped_file const &file);
