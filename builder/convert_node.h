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

/*
 * Whether the slot alone gives the node's conversion: an <arg> with at
 * most one "value", an <env> with one "key" and one "value", an
 * incomplete <env> (which only logs), any other node (which does
 * nothing). A node with more needs its attributes walked again.
 */
inline bool converts_from_slot(Node_slot const &slot)
{
	switch (slot.type) {
	case Node_slot::ARG: return slot.values <= 1;
	case Node_slot::ENV: return slot.vector() != Node_slot::ENVP
	                         || (slot.keys == 1 && slot.values == 1);
	case Node_slot::OTHER: return true;
	}
	return true;
}

/* the conversion of a node whose slot 'converts_from_slot', without the node */
void convert_slot(Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index);
