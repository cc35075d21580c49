// The rows of a CSV text as RFC 4180 writes them: fields separated by commas, a field quoted when it holds a
// comma, a quote or a line end, a quote inside a quoted field doubled. "\r\n", "\n" and a lone "\r" each end
// a line, between rows as inside quotes; a line with nothing on it is no row; the last row may lack its
// line end. A quote anywhere else (inside an unquoted field, or after a closing quote before the comma or
// the line end) is refused, as is a quoted field still open at the end.
#pragma once

#include <cstddef>
#include <string_view>

// A field longer than this cannot be read; no field of a book comes near it.
inline constexpr std::size_t csv_field_most = 64 * 1024;

enum class csv_syntax {
    whole,           // read to its end
    bad_quotes,      // a quote out of place, or one never closed
    field_too_long,  // a field past csv_field_most bytes
};

struct csv_read_end {
    csv_syntax syntax = csv_syntax::whole;
    int line = 0;  // when not whole: the line the row that could not be read starts on
};

// What the reader hands on: each field of a row in order (unquoted, doubled quotes made single; valid until
// the next call), then the row's end, each with the line the row starts on, counting from 1.
struct csv_row_sink {
    void (*field)(std::string_view text, int row_line, void* context);
    void (*row_end)(int fields, int row_line, void* context);
    void* context;
};

csv_read_end read_csv_rows(std::string_view text, const csv_row_sink& sink);
