// The prompts of book entry: how many books, then the six fields of each. They need no table, so any
// record with the six data fields of a book can be typed through them.
#pragma once

#include "store/book_record.h"

#include <cstdint>
#include <optional>
#include <span>

// The six data fields of one book, wherever its record keeps them.
struct book_fields {
    std::span<char, text_field_size> book_name;
    std::span<char, text_field_size> book_author;
    std::int32_t& list_number;
    std::span<char, text_field_size> Press;
    std::span<char, text_field_size> time_publish;
    double& price;
};

// Asks for the six fields in their order, each prompt on the line the answer is typed on. A class number
// or price that is not a number is asked again. False when the input ends before the book is whole; the
// fields typed until then hold what was typed, the others are as they were.
bool read_book_fields(book_fields book);

// The same for any record with the six data fields of a book.
template <typename Book>
bool read_book(Book& book) {
    return read_book_fields({book.book_name, book.book_author, book.list_number, book.Press, book.time_publish,
                             book.price});
}

// What a negative number of books means to the caller.
enum class negative_count { refused, as_zero };

// Asks "请输入录入的图书的数量:" until it gets a count from 0 to `most`, then writes the two line ends
// under it. A count that is not a number, or negative when refused, gets "输入错误请重新输入:"; one above
// `most` says how many still fit. Empty at end of input.
std::optional<int> ask_book_count(int most, negative_count negatives = negative_count::refused);
