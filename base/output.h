#pragma once

#include "interface.h"

namespace Ombrel {

/* Text sink of the framework. Its one operation takes a counted run of
 * characters, so callers can hand over a stretch of a larger buffer that
 * has no NUL behind it. */
struct Output : Interface
{
	virtual void out_string(char const *str, unsigned long len) = 0;
};

} // namespace Ombrel
