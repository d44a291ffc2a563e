#pragma once

/* Names that were probably meant as another: "Arg", "args", "valeu" */

#include <initializer_list>
#include <string_view>

/*
 * The word of 'words' that 'name' misses narrowly: the same letters in
 * another case, or one letter added, dropped, changed or two swapped
 * (ignoring case); null when none does or 'name' is one of them exactly
 */
char const *near_miss(std::string_view name, std::initializer_list<char const *> words);

/* one letter added, dropped or changed, or two neighbours swapped, or equal: case counts */
bool one_edit_apart(std::string_view a, std::string_view b);
