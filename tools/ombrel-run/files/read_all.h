#pragma once

/* The one way the launcher reads a descriptor to its end */

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Read_end { END, LIMIT, ERROR };

/*
 * Appends what 'fd' holds from its offset on to 'out' until the end
 * (END), until 'out' holds 'limit' bytes (LIMIT), or until a read fails
 * (ERROR, errno says why); an interrupted read is tried again
 */
Read_end read_all(int fd, std::vector<char> &out, size_t limit = SIZE_MAX);
Read_end read_all(int fd, std::string &out, size_t limit = SIZE_MAX);
