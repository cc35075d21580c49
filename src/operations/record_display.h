// The record display block every listing and search prints a book in. It needs no table, so any record
// with the six data fields of a book can be shown in it.
#pragma once

#include "store/book_record.h"

#include <cstring>
#include <string_view>

// A title search shows the class number with at least four digits (0042); the list and the author search
// show it plain (42).
enum class class_number_format { plain, four_digits };

// A stored text up to its zero byte, never past the field.
inline std::string_view field_text(const char (&field)[text_field_size]) {
    return {field, strnlen(field, text_field_size)};
}

// A label, the text and a line end.
void show_text_line(const char* label, std::string_view text);

// The six lines of one book; one empty line follows the last.
void show_record_fields(std::string_view book_name, std::string_view book_author, int list_number,
                        std::string_view Press, std::string_view time_publish, double price,
                        class_number_format format);

// Any record with the six data fields of a book (the full record, or a shorter one without the flags).
template <typename Book>
void show_record_block(const Book& book, class_number_format format) {
    show_record_fields(field_text(book.book_name), field_text(book.book_author), book.list_number,
                       field_text(book.Press), field_text(book.time_publish), book.price, format);
}
