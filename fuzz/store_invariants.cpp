/*
 * Checks the catalogue from two sides: the live table in `info` and `count`, and the data file's
 * raw bytes, which are decoded here by fixed offsets instead of through the store's own decoder.
 * Each broken rule is reported through `check` with its own message. File records count from 0 and
 * table slots from 1, so record k belongs to slot k + 1. Most of the checks only read the table,
 * but the reload check empties and refills it, so it has to come last.
 */
#include "store_invariants.h"

#include "fuzz_support.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"

#include <cstdint>
#include <cstring>

namespace {

template <typename Value>
Value little_endian_at(std::string_view bytes, std::size_t offset) {
    // Goes from the last byte to the first, so the first ends up lowest whatever the host's byte
    // order: 2A 00 00 00 gives 42.
    std::uint64_t value = 0;
    for (std::size_t k = sizeof(Value); k-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + k]);
    Value result;
    // Narrowed by value first, because copying four bytes straight out of the 64-bit value would
    // take its high half on a big-endian host.
    if constexpr (sizeof(Value) == 4) {
        std::uint32_t narrow = static_cast<std::uint32_t>(value);
        std::memcpy(&result, &narrow, sizeof result);
    } else {
        std::memcpy(&result, &value, sizeof result);
    }
    return result;
}

void text_at(std::string_view bytes, std::size_t offset, char (&field)[text_field_size]) {
    std::memcpy(field, bytes.data() + offset, text_field_size);
    if (std::memchr(field, '\0', text_field_size) == nullptr) field[text_field_size - 1] = '\0';
}

bool ended(const char (&field)[text_field_size]) { return std::memchr(field, '\0', text_field_size) != nullptr; }

// Both must be ended before strcmp may run, so two identical unended fields count as different.
// Bytes behind the terminating zero are ignored.
bool same_text(const char (&a)[text_field_size], const char (&b)[text_field_size]) {
    return ended(a) && ended(b) && std::strcmp(a, b) == 0;
}

bool all_zero(const void* bytes, std::size_t size) {
    // A range larger than this block counts as not zero, so memcmp never reads past it.
    static const unsigned char zeros[full_table_slots * sizeof(book_information)] = {};
    return size <= sizeof zeros && std::memcmp(bytes, zeros, size) == 0;
}

}  // namespace

// `k` must be below the number of whole records, since the fixed offsets need a full image.
book_information stored_book(std::string_view file, std::size_t k) {
    std::string_view image = file.substr(k * record_image_size, record_image_size);
    book_information book{};
    text_at(image, 0, book.book_name);
    text_at(image, 22, book.book_author);
    book.list_number = little_endian_at<std::int32_t>(image, 44);
    text_at(image, 48, book.Press);
    text_at(image, 70, book.time_publish);
    book.price = little_endian_at<double>(image, 96);
    book.flag3 = little_endian_at<std::int32_t>(image, 104);
    book.FLAG = little_endian_at<std::int32_t>(image, 108);
    return book;
}

// The price is compared by its bits, so a NaN equals itself while 0.0 and -0.0 differ.
bool same_book(const book_information& a, const book_information& b) {
    return same_text(a.book_name, b.book_name) && same_text(a.book_author, b.book_author) &&
           a.list_number == b.list_number && same_text(a.Press, b.Press) &&
           same_text(a.time_publish, b.time_publish) && std::memcmp(&a.price, &b.price, sizeof a.price) == 0 &&
           a.flag3 == b.flag3 && a.FLAG == b.FLAG;
}

void check_table_sound() {
    check(count >= 0 && count <= table_capacity(), "count outside 0 to the table's capacity");
    for (int slot = 1; slot <= count; ++slot) {
        const book_information& book = info[slot];
        check(ended(book.book_name) && ended(book.book_author) && ended(book.Press) && ended(book.time_publish),
              "a text field not ended within its 22 bytes");
    }
}

void check_untouched_above(int highest) {
    check(all_zero(&info[0], sizeof info[0]), "slot 0 holds something");
    // With `highest` at the last slot there is nothing above it to look at.
    if (highest + 1 < table_slots)
        check(all_zero(&info[highest + 1], static_cast<std::size_t>(table_slots - highest - 1) * sizeof info[0]),
              "a slot above count holds something");
}

void check_flags_zero(int highest) {
    for (int slot = 1; slot <= highest; ++slot) check(info[slot].FLAG == 0, "FLAG of a record is not zero");
}

void check_file_sound(std::string_view file, bool program_made) {
    check(file.size() % record_image_size == 0, "the data file is not a whole number of records");
    std::size_t records = file.size() / record_image_size;
    check(records <= static_cast<std::size_t>(table_capacity()), "the data file holds more records than the table");
    for (std::size_t k = 0; k < records; ++k) {
        std::string_view image = file.substr(k * record_image_size, record_image_size);
        for (std::size_t offset : {0, 22, 48, 70})
            check(image.substr(offset, text_field_size).find('\0') != std::string_view::npos,
                  "a stored text not ended within its field");
        // The last text starts at 70 and takes 22 bytes, to 91; the price starts at 96, which
        // leaves 92 to 95.
        check(all_zero(image.data() + 92, 4), "the padding of a stored record is not zero");
        if (program_made) check(all_zero(image.data() + 108, 4), "FLAG of a record the program made is not zero");
    }
}

void check_reload_gives(const std::vector<book_information>& books) {
    clear_book_table();
    load();
    // Compared before the loop, which takes one filled slot for each expected book; an empty list
    // expects a count of 0.
    check(count == static_cast<int>(books.size()), "a reload finds another number of records than saved");
    for (std::size_t k = 0; k < books.size(); ++k)
        check(same_book(info[k + 1], books[k]), "a reload gives back another book than was saved");
}
