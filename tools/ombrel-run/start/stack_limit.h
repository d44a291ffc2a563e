#pragma once

/*
 * The stack the launcher and the builder need, asked for before it is
 * used: a limit too small for them (ulimit -s) is refused with a message
 * naming it instead of ending in SIGSEGV somewhere in the start.
 */

#include <string>

/* KiB of stack below main that the launcher, the check and the builder
 * use at most, measured, with room to spare (README: "Behaviour worth
 * knowing") */
constexpr unsigned long launcher_stack_need_kib = 64;

/*
 * Whether the stack limit leaves that much below 'main_frame' (an address
 * in main's frame) on top of what the arguments and the environment
 * already take; 'error' says the limit and what to raise it to
 */
bool stack_suffices(void const *main_frame, std::string &error);
