#pragma once

/*
 * Controls of the host stand-in of the framework, for the launcher and
 * tests: they have no counterpart inside a component.
 */

namespace Ombrel::Host {

	/* let the log write its messages to 'fd' (standard error by default);
	 * a negative 'fd' drops them */
	void log_to(int fd);
}
