#pragma once

/*
 * Configurations written as another format would have them, which the
 * reader takes as written and so do nothing, or the opposite: a namespace
 * prefix, a lone <env> as the whole file, an element "commented out" with
 * '#' or with a comment inside a comment, the value as an element's text,
 * a file saved as UTF-16. Each check is of a name or a text alone.
 */

#include <ombrel-run/check/finding.h>

#include <string>
#include <string_view>

/* "v:arg": the element meant, "arg" or "env", or an empty view */
std::string_view prefixed_sub_node(std::string_view name);

/* whether the configuration element, named 'root', is one of its own sub-nodes */
bool sub_node_as_root(std::string_view root);

/*
 * Text between sub-nodes, from its first character to the markup behind
 * it: a '#' or "//" put in front of an element that 'element_follows',
 * or the "-->" of an outer comment that an inner one closed already
 */
Finding comment_attempt(std::string_view text, bool element_follows);

/* an <arg> or <env> ('element', of 'key') without a value, whose text 'content' is the value meant */
Finding value_as_content(std::string_view element, std::string_view key, std::string_view content);

/* "UTF-16LE" or "UTF-16BE" when 'text' is, by its byte-order mark or its NUL bytes, else null */
char const *utf16_encoding(std::string_view text);
