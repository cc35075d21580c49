// What the prototype does with its catalogue: entry and listing work; the other four operations were
// never built.
#pragma once

namespace prototype {

// Replaces the catalogue: asks how many books, then types each into slots 0, 1, ..., writing the whole
// catalogue of n slots after every book.
void record();

// Prints slots 0 to n - 1, each in the display block and one more empty line.
void show(int n);

void show_list();
void find_list();
void Delete_list();
void insert_list();

}  // namespace prototype
