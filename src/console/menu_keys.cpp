#include "console/menu_keys.h"

#include "console/console.h"
#include "operations/listing.h"
#include "operations/search.h"
#include "store/book_table.h"

namespace {

void search_by(const char* prompt, int (*find)(const char*)) {
    clear_screen();
    out_text(prompt);
    if (!read_token(name)) return;  // the input ended before a key was typed: nothing to look up
    find(name);
    wait_for_key();
}

}  // namespace

void list_books() {
    clear_screen();
    show(count);
    wait_for_key();
}

void search_by_title() { search_by("请输入书名:", find_bookname); }

void search_by_author() { search_by("请输入作者名:", find_bookauthor); }
