#pragma once

namespace Ombrel {

/* Common base of the framework's abstract interfaces, so that an object
 * handed over by interface is always destroyed through a virtual destructor. */
struct Interface
{
	virtual ~Interface() { }
};

} // namespace Ombrel
