#pragma once

/* Configuration bytes made visible, for messages and reports */

#include <string>
#include <string_view>

/*
 * 's' in double quotes with C escapes: \n, \t, \r, \", \\ and \xHH for
 * every other byte outside printable ASCII, so any byte can be seen
 */
std::string quoted(std::string_view s);

/* two lower-case hex digits per byte */
std::string hex(std::string_view s);
