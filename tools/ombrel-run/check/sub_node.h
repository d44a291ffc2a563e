#pragma once

/* One direct sub-node of the configuration, as a report shows it */

#include <string>
#include <vector>

#include <ombrel-run/check/place.h>

struct Sub_node
{
	enum Vector { NONE, ARGV, ENVIRON };

	Place       at;              /* of its start tag */
	std::string name;
	Vector      vector = NONE;   /* the vector it takes a slot in */
	unsigned long index = 0;     /* the slot */
	char const *why = nullptr;   /* why it takes none */
	std::vector<std::string> log { };  /* the builder's lines for it */

	/* "argv[2]", "environ[0]", or empty */
	static std::string slot(Vector vector, unsigned long index)
	{
		if (vector == NONE)
			return "";
		return (vector == ARGV ? "argv[" : "environ[") + std::to_string(index) + "]";
	}

	std::string slot() const { return slot(vector, index); }
};
