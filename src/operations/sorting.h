// Sorting by class number: the live books gathered at the front of the table in ascending class-number
// order, equal numbers in their old slot order.
#pragma once

// Gathers the live books of slots 1 to `slots` (never past `count`), orders them and puts them back in
// slots 1 to live, each with flag3 1; every other slot up to `count` keeps its bytes with flag3 0.
// `count` stays. Returns live, the number of live books.
int sort_books(int slots);

// sort_books, then save(live), then the sorted books listed on a cleared screen until a key is pressed.
void sort(int slots);
