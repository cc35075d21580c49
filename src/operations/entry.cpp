#include "operations/entry.h"

#include "console/console.h"
#include "operations/field_reads.h"
#include "store/book_table.h"
#include "store/data_file.h"

#include <algorithm>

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
        if (result == read_result::ok && typed < 0 && negatives == negative_count::as_zero) typed = 0;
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

void enter_books() {
    clear_screen();
    std::optional<int> books = ask_book_count(std::max(table_capacity() - count, 0));
    if (!books) return;
    n = *books;
    for (int typed = 0; typed < n; ++typed) {
        // The book is typed into a copy, so that one cut off by the end of input leaves the slot untouched.
        book_information book = info[count + 1];
        if (!read_book(book)) return;
        book.flag3 = 1;
        info[count + 1] = book;
        ++count;
        out_putchar('\n');
    }
}

void record() {
    enter_books();
    save(count);
}
