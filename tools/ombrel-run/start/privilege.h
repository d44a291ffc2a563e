#pragma once

/* Whether the launcher runs with rights beyond those of whoever started it */

/*
 * True when the effective user is root or any capability is effective:
 * then a configuration chooses what runs with those rights, so what may
 * choose it is narrowed (the configuration file's owner and modes, and
 * the variables that make a process load code)
 */
bool running_privileged();

/*
 * True when the launcher started in secure-execution mode: set-uid,
 * set-gid or with file capabilities, so that its real user lacks the
 * rights it runs with. glibc drops the variables that make a process load
 * code then, and only then; root running root's own configuration chose
 * them itself.
 */
bool secure_execution();
