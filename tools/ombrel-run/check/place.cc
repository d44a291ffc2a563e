#include <cstring>

#include "place.h"

Locator::Locator(char const *text, size_t len)
: _text(text), _end(text + len), _at(text), _line_start(text), _line(1) { }


Place Locator::at(char const *p)
{
	if (p < _text || p > _end)
		return { };

	if (p < _at) {
		_at = _line_start = _text;
		_line = 1;
	}
	while (_at < p) {
		void const *nl = memchr(_at, '\n', (size_t)(p - _at));
		if (!nl) {
			_at = p;
			break;
		}
		_line++;
		_at = _line_start = (char const *)nl + 1;
	}
	return { _line, (unsigned long)(p - _line_start) + 1 };
}
