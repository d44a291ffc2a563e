#pragma once

/*
 * Start-up of a component: from the framework's entry point to 'main'
 */

#include <platform/libc_env.h>

/**
 * Turn the component's configuration into 'argc', 'argv' and 'envp'
 *
 * Expects 0, null, null. Leaves all three untouched when the environment
 * hands over no configuration, and 'argc' at 0 when none was configured.
 */
void populate_args_and_env(Libc::Env &env, int &argc, char **&argv, char **&envp);

/* offer the environment to the Qt platform plug-in, if there is one */
void offer_env_to_platform_plugin(Libc::Env &env);

/* the start-up sequence; ends the component through 'exit' */
[[noreturn]] void start_up(Libc::Env &env);
