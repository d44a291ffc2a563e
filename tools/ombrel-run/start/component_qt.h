#pragma once

/*
 * The Qt a component loads, found from the objects the loader loads for
 * it, and the platforms its plug-ins provide, read from the plug-ins'
 * metadata without loading any of them
 */

#include <string>
#include <vector>

#include <ombrel-run/check/c_string_list.h>
#include <ombrel-run/check/qt_component.h>

/*
 * 'objects' are the paths of the objects the component loads; 'environ',
 * what it receives, may add directories to Qt's plug-in search
 * (QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH); the plug-ins are read
 * only when it names a platform
 */
Qt_component component_qt(std::vector<std::string> const &objects, C_string_list const &environ);

/* of the component file 'path', whose objects the loader finds without running any of them */
Qt_component component_file_qt(std::string const &path, C_string_list const &environ);

/* of the component loaded into this process */
Qt_component loaded_component_qt(C_string_list const &environ);
