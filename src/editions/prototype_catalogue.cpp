#include "editions/prototype_catalogue.h"

#include "console/console.h"
#include "editions/prototype_store.h"
#include "operations/entry_prompts.h"
#include "operations/record_display.h"

#include <algorithm>

namespace prototype {

void record() {
    clear_screen();
    std::optional<int> books = ask_book_count(table_slots, negative_count::as_zero);
    if (!books) return;
    n = *books;
    for (i = 0; i < n; ++i) {
        // Typed into a fresh record, so that a book cut off by the end of input leaves its slot as it was
        // (the catalogue then ends with the books typed whole) and no remains of an earlier book stand
        // behind the new texts.
        book_information book{};
        if (!read_book(book)) {
            n = i;
            save(n);
            return;
        }
        info[i] = book;
        out_putchar('\n');
        save(n);
    }
}

void show(int n) {
    int last = std::min(n, table_slots);
    for (int slot = 0; slot < last; ++slot) {
        show_record_block(info[slot], class_number_format::plain);
        out_putchar('\n');
    }
}

void show_list() {}
void find_list() {}
void Delete_list() {}
void insert_list() {}

}  // namespace prototype
