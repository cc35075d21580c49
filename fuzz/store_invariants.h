// The rules of the book store, checked from outside: the table in memory and the data file's bytes.
#pragma once

#include "store/book_record.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Record k (from 0) of a data file's bytes, read field by field from its offsets; a text without a
// terminating zero is taken as its first 21 bytes.
book_information stored_book(std::string_view file, std::size_t k);

// The same book: texts equal up to their terminating zero, numbers with the same bits, the same flags.
bool same_book(const book_information& a, const book_information& b);

// 0 <= count <= capacity, and every text field of slots 1 to count ends within its 22 bytes.
void check_table_sound();

// Slot 0 and every slot above `highest` hold nothing but zero bytes.
void check_untouched_above(int highest);

// FLAG is 0 in slots 1 to `highest`.
void check_flags_zero(int highest);

// A whole number of records, no more than the table holds, every text ended within its field, the
// padding zero; with program_made, FLAG zero too.
void check_file_sound(std::string_view file, bool program_made = false);

// A fresh start (an empty table, then `load`) gives back exactly these books in slots 1 on.
void check_reload_gives(const std::vector<book_information>& books);
