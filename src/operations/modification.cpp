#include "operations/operations.h"

#include "operations/catalogue_completions.h"
#include "operations/catalogue_file.h"
#include "operations/record_dialogues.h"
#include "store/book_table.h"

#include <cstring>

namespace {

// Asks for the title until a live book has it (its slot goes to `n`). False when the user gives up at the
// leave question, or the input ends.
bool find_book_to_change() {
    clear_screen();
    out_text("请输入要更改的书名: ");
    for (;;) {
        if (!read_token(name, 0, live_titles())) return false;
        n = find_bookname(name);
        if (n != 0) return true;
        out_puts("\n是否退出？\n1.是\t2.否\n");
        out_text("请输入:");
        int flag1 = 0;
        read_result result = read_int(flag1);
        if (result == read_result::end) return false;
        if (result == read_result::ok && flag1 == 1) {
            out_text("即将返回菜单...");
            sleep_ms(1000);
            return false;
        }
        out_text("请输入要更改的书名: ");  // an answer that is not a number is read as the next title
    }
}

// The fields with the numbers to choose them by.
void show_fields(const book_information& book) {
    out_puts("请确认:");
    show_text_line("\t1.书名:", field_text(book.book_name));
    show_text_line("\t2.作者:", field_text(book.book_author));
    out_printf("\t3.分类号:%d\n", book.list_number);
    show_text_line("\t4.出版单位:", field_text(book.Press));
    show_text_line("\t5.出版时间:", field_text(book.time_publish));
    out_text("\t6.价格:");
    out_decimal(book.price);
    out_text("\n\n");
}

// A new text for one field: the whole token is taken, cut to what the field holds on a character boundary.
// Tab completes it from the texts the same field holds in the catalogue.
bool change_text(const char* prompt, char (&field)[text_field_size], const completion_source& texts) {
    out_text(prompt);
    char name1[text_field_size] = {};
    if (!read_token(name1, 0, texts)) return false;
    std::memcpy(field, name1, sizeof name1);
    mark_unsaved_change();
    return true;
}

// A new number for one field; input that is not a number leaves the field as it was and stays pending.
template <typename Number, typename Read>
bool change_number(const char* prompt, Number& field, Read read) {
    out_text(prompt);
    Number typed{};
    read_result result = read(typed);
    if (result == read_result::ok) {
        field = typed;
        mark_unsaved_change();
    }
    return result != read_result::end;
}

// Carries out the field number `num` on `book`. False when the input ended before the new value came.
bool change_field(int num, book_information& book) {
    switch (num) {
    case 1: return change_text("请输入现书名:", book.book_name, live_titles());
    case 2: return change_text("请输入现作者:", book.book_author, live_authors());
    case 3: return change_number("请输入现编号:", book.list_number, read_int);
    case 4: return change_text("请输入现出版单位:", book.Press, live_presses());
    case 5: return change_text("请输入现出版时间:", book.time_publish, live_times());
    case 6: return change_number("请输入现价格:", book.price, read_price);
    default:
        out_text("输入错误!");
        return true;
    }
}

}  // namespace

bool modify_without_saving() {
    if (!find_book_to_change()) return false;
    book_information& book = info[n];
    show_fields(book);
    out_text("请选择需要修改的信息编号:");
    int flag = 1;
    for (;;) {
        int num = 0;
        if (read_int(num) != read_result::ok) return true;  // a choice that is not a number ends the edit
        read_char();  // the end of the line the number stood on
        if (!change_field(num, book)) return true;
        out_puts("\n是否继续\n1.是\t0.否\n");
        // An answer that is not a number keeps the last one, which is never 0 here, and stays pending.
        if (read_int(flag) == read_result::end) return true;
        if (flag == 0) return true;
        out_text("请选择需要修改的信息编号:");
    }
}

void modify() {
    if (modify_without_saving()) save(count);
}
