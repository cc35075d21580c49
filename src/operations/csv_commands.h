// vandrel-csv's commands over the catalogue: the export to CSV, the import from it, and the look-up. They
// stand with the dialogues, whose place in the rooms they share: over the store's CSV form, the console and
// the catalogue's sentences, under the tool's start, which reads the command line and runs one of them.
#pragma once

#include "store/csv_file.h"

enum class csv_command { none, export_books, import_books, find_books };

struct csv_request {
    csv_command what = csv_command::none;
    const char* file = nullptr;       // export: where to (none: standard output); import: what
    const char* data_file = nullptr;  // none: the data file of the current folder
    csv_encoding encoding = csv_encoding::utf8;
    bool encoding_given = false;  // import: otherwise the file's bytes tell
    bool byte_order_mark = false;
    bool replace = false;
    bool allow_duplicates = false;
};

// Runs the command asked for and ends the tool: status 0 when it is done (find: a book found), 1 when it is
// refused or fails (find: none found), 2 for a file that is not there; every refusal is one line on
// standard error.
[[noreturn]] void run_csv_command(const csv_request& chosen);
