#pragma once

namespace Ombrel {

/* Base of the framework's exceptions. They carry no data: the type alone
 * says what went wrong, so throwing never allocates a message. */
class Exception { };

} // namespace Ombrel
