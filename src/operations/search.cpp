/*
 * Finds the first live book whose title or author equals a key, prints it and returns its slot;
 * both lookups run the same scan.
 */
#include "operations/search.h"

#include "console/console.h"
#include "operations/record_display.h"
#include "store/book_table.h"

#include <string_view>

namespace {

using text_field = char (book_information::*)[text_field_size];

int find_first_live(std::string_view key, text_field field, class_number_format format) {
    for (int slot = 1; slot <= count; ++slot) {
        const book_information& book = info[slot];
        // The comparison covers the text up to its zero byte or the field's end, so a key that is
        // only the start of a title does not match.
        if (book.flag3 == 1 && field_text(book.*field) == key) {
            show_record_block(book, format);
            return slot;
        }
    }
    out_puts("没有找到该书籍");
    return 0;
}

}  // namespace

int find_bookname(const char* title) {
    return find_first_live(title, &book_information::book_name, class_number_format::four_digits);
}

int find_bookauthor(const char* author) {
    return find_first_live(author, &book_information::book_author, class_number_format::plain);
}
