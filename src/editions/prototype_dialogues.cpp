#include "editions/prototype.h"

#include "operations/record_dialogues.h"

#include <algorithm>

namespace prototype {

namespace {

using text_field = char (book_information::*)[text_field_size];

// Each entry replaces the catalogue: Tab completes from the books this entry has typed so far (slots 0 to
// i - 1), which are the catalogue once it is written.
template <text_field field>
std::string_view typed_text(const void*, int k) {
    return k < i ? field_text(info[k].*field) : std::string_view();
}

template <text_field field>
completion_source typed_texts() {
    return {typed_text<field>, nullptr, table_slots};
}

const book_completions typed_books = {typed_texts<&book_information::book_name>(),
                                      typed_texts<&book_information::book_author>(),
                                      typed_texts<&book_information::Press>(), typed_texts<&book_information::time_publish>()};

}  // namespace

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
        if (!read_book(book, typed_books)) {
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
