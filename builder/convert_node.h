#pragma once

/* Conversion of one configuration sub-node into a vector entry */

#include <xml/xml_node.h>

/**
 * Store the string of an '<arg>' or '<env>' node at the next slot of its
 * vector and advance that index; other nodes and incomplete ones take no
 * slot. An '<env>' node that lacks 'key' or 'value' is reported on the log.
 */
void convert_node(Ombrel::Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index);
