#pragma once

/* The entry point a component exports to the framework's libc */

namespace Libc {

	class Env;

	namespace Component {

		/* called once when the component starts */
		void construct(Env &env);
	}
}
