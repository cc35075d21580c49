/*
 * Lists the live books and finds one by exact title or author, both as plain calls and as menu
 * screens. The two lookups share one scan and differ in the field compared and the class number
 * format. A search screen clears, prompts, reads the key into the shared `name`, runs its lookup
 * and waits for a key.
 */
#include "operations/operations.h"

#include "console/console.h"

#include "operations/catalogue_completions.h"
#include "operations/record_dialogues.h"
#include "store/book_table.h"

#include <algorithm>

void show(int slots) {
    paged_output pages;  // at a terminal, a window-full at a time
    int last = std::min(slots, count);
    for (int slot = 1; slot <= last; ++slot)
        if (is_live(info[slot])) show_record_block(info[slot], class_number_format::plain);
}

namespace {

using text_field = char (book_information::*)[text_field_size];

// The first match in slot order wins, so a later book with the same text is not reached. Slots
// start at 1, which leaves 0 free to mean no match.
int find_first_live(std::string_view key, text_field field, class_number_format format) {
    for (int slot = 1; slot <= count; ++slot) {
        const book_information& book = info[slot];
        if (is_live(book) && field_text(book.*field) == key) {
            show_record_block(book, format);
            return slot;
        }
    }
    out_puts("没有找到该书籍");
    return 0;
}

void search_by(const char* prompt, int (*find)(const char*), const completion_source& keys) {
    clear_screen();
    out_text(prompt);
    if (!read_token(name, 0, keys)) return;  // the input ended before a key was typed: nothing to look up
    find(name);
    wait_for_key();
}

}  // namespace

int find_bookname(const char* title) {
    return find_first_live(title, &book_information::book_name, class_number_format::four_digits);
}

int find_bookauthor(const char* author) {
    return find_first_live(author, &book_information::book_author, class_number_format::plain);
}

void list_books() {
    clear_screen();
    show(count);
    wait_for_key();
}

void search_by_title() { search_by("请输入书名:", find_bookname, live_titles()); }

void search_by_author() { search_by("请输入作者名:", find_bookauthor, live_authors()); }
