// The data file: headerless 112-byte records, the k-th record being slot k. It is "bookinformation" in the
// current folder unless a caller names another file.
#pragma once

#include "store/whole_file.h"

#include <cstdint>

inline constexpr const char* default_data_file_name = "bookinformation";

// Names the data file that the lock, load and save below work on, in place of "bookinformation".
// The path is kept, not copied: it must outlive the run. Call it before lock_catalogue.
void use_data_file(const char* path);

// The data file in use: "bookinformation", or the path given to use_data_file.
const char* data_file_path();

// Holds the catalogue for this process until it ends: an exclusive lock on "<data file>.lock", a file
// beside the data file that is never removed. Prints nothing; callers say what the result means.
//   held       the catalogue is this program's; what killed saves left behind has been cleared away
//   busy       another program has the catalogue open: change nothing, end
//   read_only  the lock file cannot be made (its folder is missing or may not be written), so nothing can
//              be saved there either: loading is safe, and each save will say why it failed
//   failed     the lock file cannot be used (error says why)
file_lock lock_catalogue();

// What loading the data file found.
struct catalogue_load {
    // none: the table holds the file (a missing file is an empty catalogue).
    // too_large: the file holds `records` records, more than most_stored_records; nothing was loaded.
    // any other: the file is there but cannot be read whole; nothing was loaded.
    file_error error = file_error::none;
    std::uint64_t records = 0;  // whole records in the file
};

// Fills slots 1 to k with the file's k whole records and sets `count` to k, or leaves the table empty
// and says why not. A trailing partial record is ignored. Prints nothing.
catalogue_load load_catalogue();

// The programs' start, before anything is shown: holds the catalogue, or says in one line why it cannot
// and ends the program with status 1. `shown_name` is the name as the messages give it.
void lock_data_file_or_exit(const char* path, const char* shown_name);

// The programs' load: load_catalogue, or one line naming the file and the reason, then status 1.
void load();

// Makes slots 1 to N the whole content of the file. A save that fails says so (report_failed_save) and
// leaves the old file, the table and `count` as they were.
void save(int N);

// What a failed save tells the user: one line with the reason (the books stay in memory), then the pause
// prompt and a key, so that the line is read before anything clears the screen. Nothing when it succeeded.
void report_failed_save(file_error error);
