// The data file "bookinformation": headerless 112-byte records, the k-th record being slot k.
#pragma once

inline constexpr const char* data_file_name = "bookinformation";

// Fills slots 1 to k with the file's k whole records (at most the table's capacity) and sets `count` to k.
// A missing file is an empty catalogue; a trailing partial record is ignored.
void load();

// Makes slots 1 to N the whole content of the file. A save that fails says so in one line and leaves
// the old file, the table and `count` as they were.
void save(int N);
