#include "editions/prototype.h"

#include "operations/record_dialogues.h"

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

}  // namespace prototype
