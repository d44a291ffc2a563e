#pragma once

/* The rows of the start-up benchmarks: the job by vireon and by each peer */

#include <bench/peers.h>
#include <bench/vireon_job.h>

using Builder = Vectors (*)(char const *, size_t);

struct Row { char const *name; Builder build; };

inline Row const rows[] = {
	{ "vireon",   build_with_vireon },
	{ "pugixml",  build_with_pugixml },
	{ "rapidxml", build_with_rapidxml },
	{ "tinyxml2", build_with_tinyxml2 },
	{ "expat",    build_with_expat },
	{ "libxml2",  build_with_libxml2 },
};
