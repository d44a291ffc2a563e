#pragma once

/*
 * Whether a file can be started as a component, told without loading it
 * (loading runs its constructors): what --check says of COMPONENT
 */

#include <string>

/*
 * 0 when 'path' is a shared object for this machine that defines and
 * exports main; otherwise the status a start would end with (127 when
 * it does not exist, 126 when it cannot be a component) and 'error'
 */
int check_component_file(std::string const &path, std::string &error);

/* what a message on a program given as a component ends with */
extern char const how_components_are_built[];
