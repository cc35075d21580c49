// One book and its fixed 112-byte stored image.
#pragma once

#include "store/record_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

struct book_information {
    char book_name[text_field_size];
    char book_author[text_field_size];
    std::int32_t list_number;
    char Press[text_field_size];
    char time_publish[text_field_size];
    alignas(8) double price;  // 8-aligned on every host, so the image's 4 padding bytes stand before it
    std::int32_t flag3;       // 1 = a present book
    std::int32_t FLAG;        // reserved, always 0
};

// True when a record keeps the six data fields of a book at their offsets in the stored image, so that a
// whole-record copy moves exactly the stored bytes.
template <typename Book>
constexpr bool data_fields_at_image_offsets() {
    return offsetof(Book, book_name) == record_offset::book_name &&
           offsetof(Book, book_author) == record_offset::book_author &&
           offsetof(Book, list_number) == record_offset::list_number && offsetof(Book, Press) == record_offset::Press &&
           offsetof(Book, time_publish) == record_offset::time_publish && offsetof(Book, price) == record_offset::price;
}

static_assert(data_fields_at_image_offsets<book_information>());
static_assert(offsetof(book_information, flag3) == record_offset::flag3);
static_assert(offsetof(book_information, FLAG) == record_offset::FLAG);
static_assert(sizeof(book_information) == record_image_size);
static_assert(sizeof(double) == 8, "price is a 64-bit IEEE 754 number");

// A slot holds a book when its live flag is 1; any other value is a deleted or never-used slot.
constexpr bool is_live(const book_information& book) { return book.flag3 == 1; }

// A stored text up to its zero byte, never past the field.
inline std::string_view field_text(const char (&field)[text_field_size]) {
    return {field, strnlen(field, text_field_size)};
}

using record_image = std::span<unsigned char, record_image_size>;
using const_record_image = std::span<const unsigned char, record_image_size>;

// Little-endian on any host; the padding is written as zero.
void encode_record(const book_information& book, record_image image);

// Takes the image unchanged but for one rule: a text field without a terminating zero is cut to 21 bytes,
// so no later read runs past it. The padding is ignored.
void decode_record(const_record_image image, book_information& book);
