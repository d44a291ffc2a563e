#pragma once

/*
 * The start-up job done with established XML parsers: parse the const
 * text, walk the root's direct children, take <arg value> and
 * <env key value>, copy the texts. A parser that needs a writable or
 * NUL-terminated buffer copies the text first, inside the measurement.
 */

#include <bench/vectors.h>

Vectors build_with_pugixml (char const *text, size_t len);
Vectors build_with_rapidxml(char const *text, size_t len);
Vectors build_with_tinyxml2(char const *text, size_t len);
Vectors build_with_expat   (char const *text, size_t len);
Vectors build_with_libxml2 (char const *text, size_t len);
