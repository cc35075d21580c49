/*
 * Builds tables of books computed from a generation number, turns them into data file bytes, and
 * works out which generation a loaded table holds. The functions share the global table:
 * generation_file uses it as scratch space and leaves it empty, while generation_in_table puts the
 * loaded books back.
 */
#include "support/book_generations.h"

#include "store/book_record.h"
#include "store/book_table.h"

#include <cstdio>
#include <cstring>

void fill_generation(int g) {
    clear_book_table();
    for (int slot = 1; slot <= generation_books; ++slot) {
        book_information& book = info[slot];
        std::snprintf(book.book_name, sizeof book.book_name, "书%d-%d", g, slot);
        std::snprintf(book.book_author, sizeof book.book_author, "作者%d", g);
        // The title holds both g and slot because this number can repeat across generations: slot
        // 2 of 1 and slot 1 of 8 both give 15.
        book.list_number = slot * 7 + g;
        std::snprintf(book.Press, sizeof book.Press, "出版社%d", slot % 13);
        std::snprintf(book.time_publish, sizeof book.time_publish, "%d-%02d", 1990 + g % 30, slot % 12 + 1);
        // Quarters are exact in a double, so prices can later be compared with ==.
        book.price = g + slot / 4.0;
        book.flag3 = slot % 5 == 0 ? 0 : 1;
    }
    count = generation_books;
}

std::string generation_file(int g) {
    // Returns before the table is touched.
    if (g == 0) return {};
    fill_generation(g);
    std::string bytes(generation_books * record_image_size, '\0');
    for (int slot = 1; slot <= generation_books; ++slot)
        encode_record(info[slot], record_image(reinterpret_cast<unsigned char*>(bytes.data()) +
                                                   (slot - 1) * record_image_size, record_image_size));
    clear_book_table();
    return bytes;
}

int generation_in_table() {
    if (count == 0) return 0;
    if (count != generation_books) return -1;
    // Undoes the price formula for slot 1: 3.25 gives 3. The guess is then checked against all the
    // books.
    int g = static_cast<int>(info[1].price - 0.25);
    if (g < 1) return -1;
    // Kept aside because fill_generation overwrites the table.
    book_information loaded[generation_books];
    std::memcpy(loaded, info + 1, sizeof loaded);
    fill_generation(g);
    bool same = true;
    for (int slot = 1; slot <= generation_books && same; ++slot) {
        const book_information& a = loaded[slot - 1];
        const book_information& b = info[slot];
        same = std::strcmp(a.book_name, b.book_name) == 0 && std::strcmp(a.book_author, b.book_author) == 0 &&
               a.list_number == b.list_number && std::strcmp(a.Press, b.Press) == 0 &&
               std::strcmp(a.time_publish, b.time_publish) == 0 && a.price == b.price && a.flag3 == b.flag3 &&
               a.FLAG == b.FLAG;
    }
    std::memcpy(info + 1, loaded, sizeof loaded);
    count = generation_books;
    // A table mixing two generations gives -1.
    return same ? g : -1;
}
