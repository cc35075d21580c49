// The six data fields of a book at their offsets in a stored image, little-endian on any host. Every record
// image the programs write begins with them: the full record's 112 bytes, and the prototype's 104.
#pragma once

#include "store/record_layout.h"

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "the image is converted byte by byte from a little- or big-endian host");

inline constexpr std::size_t book_fields_image_size = record_offset::price + sizeof(double);

namespace image_bytes {

template <typename Value>
void put_little_endian(unsigned char* out, Value value) {
    unsigned char bytes[sizeof(Value)];
    std::memcpy(bytes, &value, sizeof(Value));
    for (std::size_t k = 0; k < sizeof(Value); ++k)
        out[k] = std::endian::native == std::endian::little ? bytes[k] : bytes[sizeof(Value) - 1 - k];
}

template <typename Value>
Value get_little_endian(const unsigned char* in) {
    unsigned char bytes[sizeof(Value)];
    for (std::size_t k = 0; k < sizeof(Value); ++k)
        bytes[k] = std::endian::native == std::endian::little ? in[k] : in[sizeof(Value) - 1 - k];
    Value value;
    std::memcpy(&value, bytes, sizeof(Value));
    return value;
}

inline void put_text(unsigned char* out, const char (&field)[text_field_size]) { std::memcpy(out, field, text_field_size); }

// A text without a terminating zero is cut to 21 bytes, so no later read runs past its field.
inline void get_text(const unsigned char* in, char (&field)[text_field_size]) {
    std::memcpy(field, in, text_field_size);
    // A zero in the last byte ends the text wherever it ends: only a text that fills its field is searched.
    if (field[text_field_size - 1] != '\0' && std::memchr(field, '\0', text_field_size) == nullptr)
        field[text_field_size - 1] = '\0';
}

}  // namespace image_bytes

// Writes the fields of any record with the six data fields of a book; the padding before the price is 0.
template <typename Book>
void encode_book_fields(const Book& book, unsigned char* out) {
    using namespace image_bytes;
    put_text(out + record_offset::book_name, book.book_name);
    put_text(out + record_offset::book_author, book.book_author);
    put_little_endian(out + record_offset::list_number, book.list_number);
    put_text(out + record_offset::Press, book.Press);
    put_text(out + record_offset::time_publish, book.time_publish);
    std::memset(out + record_offset::padding, 0, record_offset::price - record_offset::padding);
    put_little_endian(out + record_offset::price, book.price);
}

template <typename Book>
void decode_book_fields(const unsigned char* in, Book& book) {
    using namespace image_bytes;
    get_text(in + record_offset::book_name, book.book_name);
    get_text(in + record_offset::book_author, book.book_author);
    book.list_number = get_little_endian<std::int32_t>(in + record_offset::list_number);
    get_text(in + record_offset::Press, book.Press);
    get_text(in + record_offset::time_publish, book.time_publish);
    book.price = get_little_endian<double>(in + record_offset::price);
}
