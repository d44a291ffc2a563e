#pragma once

/* Configuration bytes made visible, for messages and reports */

#include <string>
#include <string_view>

/*
 * 's' in double quotes with C escapes: \n, \t, \r, \", \\ and \xHH for
 * every other byte outside printable ASCII, so any byte can be seen
 */
std::string quoted(std::string_view s);

/* 'quoted(s)', of a long text only its beginning, with its size: a
 * message stays one line that can be read */
std::string quoted_excerpt(std::string_view s);

/* the same escapes without the quotes: for names in messages, such as a
 * file's, so that no byte of one can end a line or drive a terminal */
std::string visible(std::string_view s);

/*
 * The last guard of a message made of pieces, some escaped already: every
 * byte outside printable ASCII escaped as above, the rest (backslashes and
 * quotes too) left as it is, so that escaping twice changes nothing
 */
std::string printable(std::string_view s);

/* two lower-case hex digits per byte */
std::string hex(std::string_view s);
