#pragma once

/*
 * Places in a configuration text as line and column, both from 1, the
 * column counting bytes: what editors jump to from FILE:LINE:COLUMN.
 */

#include <cstddef>
#include <string>

struct Place
{
	unsigned long line = 0, column = 0;  /* 0: the message has no place */

	bool known() const { return line != 0; }
};

/* "1:9", for messages that name a second place */
std::string place_text(Place const &place);


/*
 * Turns positions into places with one cursor that moves to each position
 * asked for: a step costs the bytes between the two positions (and, going
 * back to an earlier line, that line's start), so asking in document order
 * costs one pass over the text, and going back and forth near one place
 * costs little.
 */
class Locator
{
	private:

		char const   *_text;
		char const   *_end;
		char const   *_at;          /* the cursor */
		char const   *_line_start;  /* of the cursor's line */
		unsigned long _line;

	public:

		Locator(char const *text, size_t len);

		/* 'p' lies in the text or directly behind it */
		Place at(char const *p);
};
