/* Test platform plug-in whose initialiser raises an exception */

#include <stdexcept>

namespace Libc { class Env; }

extern "C" void initialize_qpa_plugin(Libc::Env &)
{
	throw std::runtime_error("plug-in cannot reach the display");
}
