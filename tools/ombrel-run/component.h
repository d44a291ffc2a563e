#pragma once

/* Loading a component and calling its entry point */

#include <string>

#include <platform/libc_env.h>

/* exit statuses after the conventions of env(1) */
enum Exit_status { EXIT_LAUNCHER_FAILED = 125, EXIT_NOT_LOADABLE = 126, EXIT_NOT_FOUND = 127 };

/*
 * Load the component with every symbol bound now and call its entry
 * point with 'env'. Returns only when the component returned from its
 * entry point (0) or could not be started (its exit status, with 'error').
 */
int run_component(std::string const &path, Libc::Env &env, std::string &error);
