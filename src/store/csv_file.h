// The catalogue as CSV text (comma-separated, CRLF line ends, quotes where a field needs them), for
// spreadsheets and other programs: one header row, then one row of six fields for each live book.
#pragma once

#include "store/book_record.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

enum class csv_encoding { utf8, gbk };

inline constexpr int csv_fields = 6;

// The header row's names, one for each field in row order; GBK, as every text of the catalogue.
inline constexpr std::array<std::string_view, csv_fields> csv_field_names = {"书名",     "作者",     "分类号",
                                                                            "出版单位", "出版时间", "价格"};

// --- export ---------------------------------------------------------------------------------------------------

struct csv_text {
    std::span<const unsigned char> bytes;  // the whole text, header row included
    int books = 0;                         // rows after the header
    int replaced_texts = 0;  // UTF-8 only: texts holding bytes that are no GBK, written with '?' in their place
};

// The live books of slots 1 to `count`, in slot order, after a UTF-8 byte-order mark when asked. Prices are written in the shortest form that reads
// back as the same number. The text stays valid until the next call. With `keep`, only the books it
// says true for.
using book_filter = bool (*)(const book_information& book, const void* context);
csv_text export_csv(csv_encoding encoding, bool byte_order_mark, book_filter keep = nullptr,
                    const void* keep_context = nullptr);

// --- import ---------------------------------------------------------------------------------------------------

enum class csv_fault {
    // Of the first row, reported before its faults:
    other_separator, // it is one field holding `detail`, ';' or '\t'
    unknown_header,  // it looks like a header (csv_check::unknown_header)
    missing_field,   // detail: the fields the row has (one problem for the row)
    extra_fields,    // detail: the fields the row has
    empty,
    invalid_utf8,
    invalid_gbk,
    not_in_gbk,      // character: the one GBK lacks
    blank,           // a blank or line end inside the text
    control,         // a control character inside the text
    too_long,        // detail: the text's bytes in GBK
    not_integer,
    integer_range,   // past the 32-bit range
    not_number,
    number_range,    // too large or too small for a double
    not_finite,      // inf or nan
    // The text cannot be read on from here:
    bad_quotes,
    field_too_long,  // detail: the longest field that can be read
};

struct csv_problem {
    int line = 0;   // where the row starts, counting from 1
    int field = 0;  // 0 to 5, or 6 for fields past the sixth; -1 when it concerns no one field
    csv_fault fault = csv_fault::empty;
    long detail = 0;
    char32_t character = 0;
};

using csv_problem_report = void (*)(const csv_problem& problem, void* context);

struct csv_check {
    int rows = 0;       // book rows, the header aside
    int bad_rows = 0;
    int skipped_rows = 0;  // rows of only empty or blank fields, as spreadsheets leave them
    // ';' or '\t' when the first row is one field that holds it: the file is likely separated by that.
    char other_separator = 0;
    // The first row looks like names of the fields (no number where a number goes, only letters) but
    // names them in no way the header is known by: read as a book, and refused.
    bool unknown_header = false;
    bool stopped = false;  // the text could not be read to its end; the last problem says where
    bool passed() const { return bad_rows == 0 && !stopped; }
};

// What the bytes of a CSV file say of their character set.
enum class csv_charset {
    ascii,   // no byte past 0x7F: either reads it alike
    utf8,    // a UTF-8 byte-order mark, or valid UTF-8 with characters past ASCII
    gbk,     // anything else
    utf16,   // a UTF-16 byte-order mark, either way round
};
csv_charset csv_charset_of(std::span<const unsigned char> text);

// Reads every row of a CSV text and checks each field: texts non-empty, without blanks or control
// characters, at most 21 bytes in GBK; the class number a 32-bit integer; the price a finite number, full-
// width digits (as Chinese input methods type them) read as digits. Each fault goes to `report` as it is
// found, in line order. A first row that names the fields, in Chinese as the export writes them or in
// English (Title,Author,Class,Publisher,Published,Price and their like, case aside), is taken as the
// header and skipped; blank lines and rows whose fields are all empty or blank are skipped too. A class
// number or a price that is none is not_integer or not_number whatever characters it holds. UTF-8 text may begin with a byte-order mark. The
// books of rows without fault are kept, in file order, for take_checked_books (at most as many as the
// table holds; the rest are checked and counted all the same).
csv_check check_csv(std::span<const unsigned char> text, csv_encoding encoding, csv_problem_report report,
                    void* context);

// The books the last check kept, and the line each one's row starts on.
std::span<const book_information> checked_books();
std::span<const int> checked_lines();

// Makes the table the live books in slot order (none with `replace`) followed by the books the last check
// kept, with `count` their number; deleted slots are dropped. False, and the table unchanged, when they
// would not fit the table or the last check did not pass.
bool take_checked_books(bool replace);
