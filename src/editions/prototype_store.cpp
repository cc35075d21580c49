/*
 * Keeps the prototype's catalogue in memory and saves it by encoding the slots in use into one
 * static image, which replaces the data file whole.
 */
#include "editions/prototype.h"

#include "operations/catalogue_file.h"
#include "store/book_fields_image.h"
#include "store/whole_file.h"

#include <algorithm>
#include <span>

namespace prototype {

book_information info[table_slots];
int n;
int i;

namespace {
unsigned char file_image[table_slots * record_image_size];
}

void save(int n) {
    // Keeps the loop and the span inside both arrays; a negative count becomes 0 and gives an
    // empty span.
    n = std::clamp(n, 0, table_slots);
    for (int slot = 0; slot < n; ++slot) encode_book_fields(info[slot], file_image + slot * record_image_size);
    // Only the first n records go out: 3 books give 312 bytes, so images left from a longer save
    // stay behind.
    report_failed_save(replace_whole_file(
        data_file_name, std::span<const unsigned char>(file_image, static_cast<std::size_t>(n) * record_image_size)),
        named_in_failed_save);
}

}  // namespace prototype
