/*
 * Declares the library's one function, with C++ linkage, for its users.
 */
#pragma once

char const *greeting();
