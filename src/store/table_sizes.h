// The table sizes, in one place: the code takes them from here, and CMake names them when it builds
// each program's table (BOOK_TABLE_SLOTS=full_table_slots).
#pragma once

// Slot 0 never holds a book, so a table keeps one book fewer than it has slots.
inline constexpr int full_table_slots = 1000;  // the full program and the second edition
inline constexpr int small_table_slots = 99;   // the memory-only edition, and the prototype's own table

// The most records a data file may hold: what the fullest table keeps.
inline constexpr int most_stored_records = full_table_slots - 1;
