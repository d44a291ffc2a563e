#pragma once

/*
 * Start-up of a component: from the framework's entry point to 'main'
 */

#include <platform/libc_env.h>

/* main's only argument when the configuration gives none */
inline constexpr char default_program_name[] = "vireon";

/* offer the environment to the Qt platform plug-in, if there is one */
void offer_env_to_platform_plugin(Libc::Env &env);

/* the start-up sequence; ends the component through 'exit' */
[[noreturn]] void start_up(Libc::Env &env);
