#pragma once

/* The builder's messages on the framework log */

#include <xml/xml_node.h>

/* "<env> node lacks '<name>' attribute" */
void log_missing_attribute(char const *name);

/* "truncated environment variable: " followed by the node's text */
void log_truncated(Ombrel::Xml_node const &node);
