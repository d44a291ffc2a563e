#pragma once

/*
 * Controls of the host stand-in of the framework, for the launcher and
 * tests: they have no counterpart inside a component.
 */

namespace Libc { class Env; }
namespace Ombrel { struct Output; }

namespace Ombrel::Host {

	/* let the log write its messages to 'fd' (standard error by default);
	 * a negative 'fd' drops them */
	void log_to(int fd);

	/* let the log hand its messages, each ending in a line feed, to 'sink'
	 * instead of writing them, until this is called again with null */
	void log_to(Output *sink);

	/* number of configuration hand-overs 'env' has made so far */
	unsigned config_hand_overs(Libc::Env const &env);
}
