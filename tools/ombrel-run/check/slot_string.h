#pragma once

/*
 * The string the builder makes of a sub-node that takes a slot, from the
 * node's texts, without making it: what a normal run's check needs of
 * argv and environ, where --check runs the builder itself for its log
 */

#include <string>

#include <builder/node_slot.h>

/* the argv or environ string of 'node', whose 'slot' takes a vector slot */
std::string slot_string(Ombrel::Xml_node const &node, Node_slot const &slot);
