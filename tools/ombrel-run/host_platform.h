#pragma once

/*
 * The host platform that vireon.lib.so and the component use: the shared
 * library beside the launcher, loaded by its path before the component.
 *
 * The launcher links a private copy of the platform's code, for the
 * configuration check only; whatever the component must see, such as the
 * log's file, is set here, in the shared library.
 */

#include <string>

/* the library's path beside the launcher; false and 'error' when it is unknown */
bool host_platform_path(std::string &path, std::string &error);

/* loads the library, once; false and 'error' when it cannot be loaded */
bool load_host_platform(std::string &error);

/* lets the shared library's log write to 'fd'; the library is loaded */
void host_platform_log_to(int fd);
