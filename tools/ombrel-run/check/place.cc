/*
 * Maps byte positions to line and column by moving one remembered cursor, so each lookup starts
 * where the previous one ended.
 */
#include <cstring>

#include <ombrel-run/check/place.h>

Locator::Locator(char const *text, size_t len)
: _text(text), _end(text + len), _at(text), _line_start(text), _line(1) { }


Place Locator::at(char const *p)
{
	if (p < _text || p > _end)
		return { };

	/* back: the line feeds passed over are taken off again */
	if (p < _at) {
		for (char const *c = p; c < _at; c++)
			_line -= (*c == '\n');
		_at = p;
		if (p < _line_start) {
			_line_start = p;
			while (_line_start > _text && _line_start[-1] != '\n')
				_line_start--;
		}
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
	// In "ab\ncd" the 'd' at offset 4 gives 2:2: the line starts at 3, and 4 - 3 + 1 is 2.
	return { _line, (unsigned long)(p - _line_start) + 1 };
}


std::string place_text(Place const &place)
{
	return std::to_string(place.line) + ":" + std::to_string(place.column);
}
