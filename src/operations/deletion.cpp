#include "operations/operations.h"

#include "console/console.h"
#include "operations/catalogue_completions.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"

namespace {

constexpr std::size_t typed_text_size = 100;  // a token of at most 99 bytes and its zero byte

// The method key, read as the first byte of a line: '1' or '2', or end_of_input.
int choose_method() {
    discard_input();
    out_puts("请选择删除方式:");
    out_puts("\t1.按书名\n\t2.按作者名");
    for (;;) {
        int key = read_char();
        if (key == '1' || key == '2' || key == end_of_input) return key;
        out_text("输入错误...\n\n请重新输入:");
        discard_input();
    }
}

enum class answer { yes, no, ended };

// Asks whether the book just shown is to be deleted. Only a typed 1 deletes; input that is not a number
// deletes nothing.
answer confirm_deletion() {
    out_puts("请确认是否删除此图书信息!\n1.是\t2.否");
    for (;;) {
        int judge = 0;
        switch (read_int(judge)) {
        case read_result::end: return answer::ended;
        case read_result::no_number: return answer::no;
        case read_result::ok:
            if (judge == 1) return answer::yes;
            if (judge == 2) return answer::no;
            out_text("输入错误请重新输入:");
            break;
        }
    }
}

}  // namespace

void Delete_list_without_saving() {
    clear_screen();
    char typed[typed_text_size];
    for (;;) {
        int method = choose_method();
        if (method == end_of_input) return;
        out_text(method == '1' ? "请输入书名:" : "请输入作者名:");
        // At a terminal, no longer than a field, and Tab completes from the field searched.
        if (!read_token(typed, text_field_size, method == '1' ? live_titles() : live_authors())) return;
        int one = method == '1' ? find_bookname(typed) : find_bookauthor(typed);
        read_char();  // the end of the line the token stood on
        if (one != 0) {
            answer confirmed = confirm_deletion();
            if (confirmed == answer::ended) return;
            if (confirmed == answer::yes) {
                info[one].flag3 = 0;
                mark_unsaved_change();
                out_text("删除成功！");
                sleep_ms(1000);
            }
        }
        discard_input();
        out_puts("输入0返回菜单");
        int key = read_char();
        if (key == '0' || key == end_of_input) return;
    }
}

void Delete_list() {
    Delete_list_without_saving();
    save(count);
}
