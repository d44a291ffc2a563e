#pragma once

/* The fresh malloc blocks the builder hands out, and what running out of memory does */

#include <cstdlib>

#include <builder/copy_text.h>
#include <builder/out_of_memory.h>
#include <xml/xml_attribute.h>

/* a fresh block of 'size' bytes; without memory the component stops */
inline void *fresh_block(unsigned long size)
{
	void *p = malloc(size);
	if (!p)
		out_of_memory();
	return p;
}

/* a fresh string block of the text */
inline char *fresh_copy(Ombrel::Xml_attribute::Value_text t)
{
	char *copy = (char *)fresh_block(t.len + 1);
	copy_text(copy, t.start, t.len);
	return copy;
}
