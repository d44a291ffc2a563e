#pragma once

/* Running code in the libc application context */

#include "../base/interface.h"

namespace Libc {

	struct Application_code : Ombrel::Interface
	{
		virtual void execute() = 0;
	};

	/* runs 'code.execute()' to its end before it returns */
	void execute_in_application_context(Application_code &code);

	template <typename FUNC>
	void with_libc(FUNC const &func)
	{
		struct Application_code_func : Application_code
		{
			FUNC const &_func;

			explicit Application_code_func(FUNC const &func) : _func(func) { }

			void execute() override { _func(); }
		};

		Application_code_func code { func };
		execute_in_application_context(code);
	}
}
