#pragma once

/*
 * The framework log
 *
 * A message is written between '_acquire' and '_release', piece by piece
 * through the log's output; the log finishes and shows it as a whole, so
 * messages never interleave.
 */

#include "../base/output.h"

namespace Ombrel {

	class Log;

	/* writes a NUL-terminated string through the output's counted operation */
	void print(Output &output, char const *str);
}


class Ombrel::Log
{
	public:

		enum Type { LOG = 0, WARNING = 1, ERROR = 2 };

		static Log &log();

		void _acquire(Type type);
		void _release();

		Output &output();

		struct Impl;

	private:

		Impl &_impl;

		explicit Log(Impl &impl) : _impl(impl) { }
};
