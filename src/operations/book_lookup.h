// vandrel-csv find: the books a few characters or their initials bring up, from the shell.
#pragma once

#include "store/book_record.h"
#include "store/csv_file.h"
#include "store/whole_file.h"

#include <string_view>

// True when the book's title, author or publisher holds `text` or has initials it types (text/text_match.h).
bool book_matches(const book_information& book, std::string_view text);

struct lookup_outcome {
    int books = 0;                          // found
    file_error error = file_error::none;    // writing the CSV to standard output
};

// The live books of the table that match `text`, on standard output: as CSV with its header row, as the
// export writes it, or with `as_table` as a table of the six fields that fits the window's `columns`.
lookup_outcome show_found_books(std::string_view text, csv_encoding encoding, bool byte_order_mark, bool as_table,
                                int columns);
