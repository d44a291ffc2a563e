#pragma once

/* One direct sub-node of the configuration, as a report shows it */

#include <string>
#include <vector>

#include <builder/node_slot.h>

#include <ombrel-run/check/place.h>

struct Sub_node
{
	using Vector = Node_slot::Vector;

	Place       at;              /* of its start tag */
	std::string name;
	Vector      vector = Node_slot::NONE;   /* the vector it takes a slot in */
	unsigned long index = 0;     /* the slot */
	char const *why = nullptr;   /* why it takes none */
	std::vector<std::string> log { };  /* the builder's lines for it */

	/* "argv[2]", "environ[0]", or empty */
	static std::string slot(Vector vector, unsigned long index)
	{
		if (vector == Node_slot::NONE)
			return "";
		return (vector == Node_slot::ARGV ? "argv[" : "environ[") + std::to_string(index) + "]";
	}

	std::string slot() const { return slot(vector, index); }
};
