// Whole tables of 999 books that differ in every record from one generation to the next, so that a data
// file tells which generation it holds.
#pragma once

#include <string>

inline constexpr int generation_books = 999;

// Fills the table with generation g (g >= 1): `count` 999, some books deleted.
void fill_generation(int g);

// The data file's bytes for generation g; empty for generation 0 (no save yet).
std::string generation_file(int g);

// The generation the table holds, or -1 when it holds none.
int generation_in_table();
