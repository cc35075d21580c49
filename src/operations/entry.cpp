#include "operations/operations.h"

#include "operations/catalogue_completions.h"
#include "operations/catalogue_file.h"
#include "operations/record_dialogues.h"
#include "store/book_table.h"

#include <algorithm>

void record_without_saving() {
    clear_screen();
    std::optional<int> books = ask_book_count(std::max(table_capacity() - count, 0));
    if (!books) return;
    n = *books;
    for (int typed = 0; typed < n; ++typed) {
        // The book is typed into a copy, so that one cut off by the end of input leaves the slot untouched.
        book_information book = info[count + 1];
        if (!read_book(book, live_book_texts())) return;
        book.flag3 = 1;
        info[count + 1] = book;
        ++count;
        mark_unsaved_change();
        out_putchar('\n');
    }
}

void record() {
    record_without_saving();
    save(count);
}
