#pragma once

/*
 * The warnings that only main's strings show, told in document order of
 * the sub-nodes that give them: what the built strings hold, variables
 * that load code, empty keys and keys set again. The entries the command
 * line adds after the configuration's ('from_options', the last of
 * 'environ') are told as entries of the configuration are, but for what
 * depends on who chose the value; they have no place in the text.
 */

#include <ombrel-run/check/c_string_list.h>
#include <ombrel-run/check/sub_node_list.h>
#include <ombrel-run/check/warnings.h>

void check_strings(Warnings &w, Sub_node_list const &nodes, C_string_list const &argv,
                   C_string_list const &environ, unsigned long from_options,
                   char const *text, unsigned long len, bool privileged);
