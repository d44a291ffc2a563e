#pragma once

/*
 * Bounded assembly of one KEY=VALUE string in its vector slot
 *
 * The block is reached through the vector at every append; after every
 * append 'used' + 1 <= 'capacity' holds, so the NUL always fits.
 */

#include <xml/xml_node.h>

struct Env_string_builder
{
	unsigned long used;
	unsigned long capacity;

	Ombrel::Xml_node const &node;  /* shown when a piece does not fit */
	char **&envp;
	int    &env_index;

	/* append 'n' characters, stopping early at a NUL, or drop the piece whole */
	void append(char const *text, unsigned long n);
};
