#pragma once

/*
 * The argument and environment builder
 */

#include <platform/libc_env.h>

/**
 * Turn the component's configuration into 'argc', 'argv' and 'envp'
 *
 * Expects 0, null, null. Leaves all three untouched when the environment
 * hands over no configuration, and 'argc' at 0 when none was configured.
 */
void populate_args_and_env(Libc::Env &env, int &argc, char **&argv, char **&envp);
