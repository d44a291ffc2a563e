#pragma once

#include "interface.h"

namespace Ombrel { template <typename RET, typename... ARGS> struct Callable; }


/*
 * Callback across an interface boundary: 'Ft' is what the callee sees,
 * 'Fn' wraps a caller's function object without copying it, so the
 * wrapper lives on the caller's stack and costs no allocation.
 */
template <typename RET, typename... ARGS>
struct Ombrel::Callable
{
	struct Ft : Interface
	{
		virtual RET operator () (ARGS...) const = 0;
	};

	template <typename FN>
	struct Fn : Ft
	{
		FN const &_fn;

		explicit Fn(FN const &fn) : _fn(fn) { }

		RET operator () (ARGS... args) const override { return _fn(args...); }
	};
};
