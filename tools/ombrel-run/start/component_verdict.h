#pragma once

/*
 * Whether a component can be started, told from its files alone: the one
 * verdict that --check gives of COMPONENT and that a start gives when the
 * loader refuses the component
 */

#include <string>

/* the symbol of the entry point vireon.lib.so exports, Libc::Component::construct(Libc::Env&) */
inline constexpr char entry_point_symbol[] = "_ZN4Libc9Component9constructERNS_3EnvE";

/*
 * 0 when nothing in the component's file or the libraries it needs keeps
 * it from starting, as far as they tell; otherwise the status a start
 * ends with (127 or 126) and 'error': what check_component_file finds,
 * else a needed library the loader does not find, else no entry point
 * in the component or a library it needs. Nothing of them is loaded, and
 * none of their code runs.
 */
int component_verdict(std::string const &path, std::string &error);

/* what a start of the component at 'path' without the entry point is told */
std::string no_entry_point(std::string const &path);
