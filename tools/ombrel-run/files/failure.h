#pragma once

/* How the launcher gives up: one line on standard error, and a status */

#include <string>

/* exit statuses after the conventions of env(1) */
enum Exit_status { EXIT_LAUNCHER_FAILED = 125, EXIT_NOT_LOADABLE = 126, EXIT_NOT_FOUND = 127 };

/*
 * "ombrel-run: MESSAGE" on standard error, and 'status' to return. The
 * message's names (files, paths, options) may hold any byte: none may end
 * the line or reach the terminal as a control code.
 */
int failure(std::string const &message, int status = EXIT_LAUNCHER_FAILED);
