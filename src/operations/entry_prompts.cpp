/*
 * Prompts for a book count and then for a book's fields, writing each answer straight through the
 * caller's references. End of input stops either dialogue at once, and nothing is rolled back, so
 * a caller that must keep its record whole passes a copy.
 */
#include "operations/entry_prompts.h"

#include "console/console.h"
#include "operations/field_reads.h"

bool read_book_fields(book_fields book) {
    out_text("请输入书名:");
    if (!read_token(book.book_name)) return false;
    out_text("请输入作者:");
    if (!read_token(book.book_author)) return false;
    out_text("请输入分类号:");
    if (!read_number_asking_again(book.list_number, read_int)) return false;
    out_text("请输入出版单位:");
    if (!read_token(book.Press)) return false;
    out_text("请输入出版时间:");
    if (!read_token(book.time_publish)) return false;
    out_text("请输入价格:");
    return read_number_asking_again(book.price, read_price);
}

std::optional<int> ask_book_count(int most, negative_count negatives) {
    out_text("请输入录入的图书的数量:");
    for (;;) {
        int typed = 0;
        read_result result = read_int(typed);
        if (result == read_result::end) return std::nullopt;
        // With as_zero a typed -3 becomes 0 and is accepted below; with refused it stays -3 and
        // gets the general error.
        if (result == read_result::ok && typed < 0 && negatives == negative_count::as_zero) typed = 0;
        // When `most` is 0, only 0 passes, and a typed 1 is told that 0 more fit.
        if (result == read_result::ok && typed >= 0 && typed <= most) {
            out_puts("\n");
            return typed;
        }
        if (result == read_result::ok && typed > most)
            out_printf("最多还能录入%d本图书，请重新输入:", most);
        else
            out_text("输入错误请重新输入:");
        discard_input();  // the refused line is not read again as the answer
    }
}
