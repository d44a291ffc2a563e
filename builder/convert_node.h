#pragma once

/* Conversion of one configuration sub-node into a vector entry */

#include <builder/node_slot.h>

/**
 * Store the string of an '<arg>' or '<env>' node at the next slot of its
 * vector and advance that index; other nodes and incomplete ones take no
 * slot. An '<env>' node that lacks 'key' or 'value' is reported on the log.
 */
void convert_node(Ombrel::Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index);

/* the same for a node whose slot, 'Node_slot::of(node)', is already known */
void convert_node(Ombrel::Xml_node const &node, Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index);
