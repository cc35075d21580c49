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

// Makes slots 1 to N the whole content of the file, through a crash-safe replace, and tells how it went.
// Prints nothing.
file_error save_catalogue(int N);
