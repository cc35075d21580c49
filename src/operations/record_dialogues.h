// The dialogues of one record: the count of books to enter, the six prompts of a book, the record display
// block. They need no table, so any record with the six data fields of a book (the full record, or the
// prototype's shorter one without the flags) is typed and shown through them.
#pragma once

#include "console/console.h"
#include "store/book_record.h"

#include <cstring>
#include <optional>
#include <string_view>

// What a negative number of books means to the caller.
enum class negative_count { refused, as_zero };

// Asks "请输入录入的图书的数量:" until it gets a count from 0 to `most`, then writes the two line ends
// under it. A count that is not a number, or negative when refused, gets "输入错误请重新输入:"; one above
// `most` says how many still fit. Empty at end of input.
std::optional<int> ask_book_count(int most, negative_count negatives = negative_count::refused);

// "%lf" for a price. A number too large for a double (1e999) is taken off the input but reported as no
// number, since no price can be shown or compared from it.
read_result read_price(double& price);

// Reads one number with `read` into `field`. Input that is not a number gets "输入错误请重新输入:", the
// rest of its line is dropped and the number is asked again. False at end of input; the field is then
// as it was.
template <typename Number, typename Read>
bool read_number_asking_again(Number& field, Read read) {
    for (;;) {
        Number typed{};
        switch (read(typed)) {
        case read_result::ok:
            field = typed;
            return true;
        case read_result::end:
            return false;
        case read_result::no_number:
            out_text("输入错误请重新输入:");
            discard_input();
            break;
        }
    }
}

// What Tab completes each text prompt of a book from at a terminal; none by default.
struct book_completions {
    completion_source title, author, press, time;
};

// Asks for the six fields in their order, each prompt on the line the answer is typed on. A class number
// or price that is not a number is asked again. False when the input ends before the book is whole; the
// fields typed until then hold what was typed, the others are as they were.
template <typename Book>
bool read_book(Book& book, const book_completions& completions = {}) {
    out_text("请输入书名:");
    if (!read_token(book.book_name, 0, completions.title)) return false;
    out_text("请输入作者:");
    if (!read_token(book.book_author, 0, completions.author)) return false;
    out_text("请输入分类号:");
    if (!read_number_asking_again(book.list_number, read_int)) return false;
    out_text("请输入出版单位:");
    if (!read_token(book.Press, 0, completions.press)) return false;
    out_text("请输入出版时间:");
    if (!read_token(book.time_publish, 0, completions.time)) return false;
    out_text("请输入价格:");
    return read_number_asking_again(book.price, read_price);
}

// A title search shows the class number with at least four digits (0042); the list and the author search
// show it plain (42).
enum class class_number_format { plain, four_digits };

// A label, the stored text (shown harmlessly, see out_stored_text) and a line end.
void show_text_line(std::string_view label, std::string_view text);

// The record display block: the six lines of one book, one empty line after the last.
template <typename Book>
void show_record_block(const Book& book, class_number_format format) {
    show_text_line("书名:", field_text(book.book_name));
    show_text_line("作者:", field_text(book.book_author));
    out_text("分类号:");
    out_integer(book.list_number, format == class_number_format::four_digits ? 4 : 1);
    out_putchar('\n');
    show_text_line("出版单位:", field_text(book.Press));
    show_text_line("出版时间:", field_text(book.time_publish));
    out_text("价格:");
    out_decimal(book.price);
    out_text("\n\n");
}
