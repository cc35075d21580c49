#include "store/book_record.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "the image is converted byte by byte from a little- or big-endian host");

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

void put_text(unsigned char* out, const char (&field)[text_field_size]) {
    std::memcpy(out, field, text_field_size);
}

void get_text(const unsigned char* in, char (&field)[text_field_size]) {
    std::memcpy(field, in, text_field_size);
    if (std::memchr(field, '\0', text_field_size) == nullptr) field[text_field_size - 1] = '\0';
}

}  // namespace

void encode_record(const book_information& book, record_image image) {
    unsigned char* out = image.data();
    put_text(out + record_offset::book_name, book.book_name);
    put_text(out + record_offset::book_author, book.book_author);
    put_little_endian(out + record_offset::list_number, book.list_number);
    put_text(out + record_offset::Press, book.Press);
    put_text(out + record_offset::time_publish, book.time_publish);
    std::memset(out + record_offset::padding, 0, record_offset::price - record_offset::padding);
    put_little_endian(out + record_offset::price, book.price);
    put_little_endian(out + record_offset::flag3, book.flag3);
    put_little_endian(out + record_offset::FLAG, book.FLAG);
}

void decode_record(const_record_image image, book_information& book) {
    const unsigned char* in = image.data();
    std::memset(&book, 0, sizeof book);
    get_text(in + record_offset::book_name, book.book_name);
    get_text(in + record_offset::book_author, book.book_author);
    book.list_number = get_little_endian<std::int32_t>(in + record_offset::list_number);
    get_text(in + record_offset::Press, book.Press);
    get_text(in + record_offset::time_publish, book.time_publish);
    book.price = get_little_endian<double>(in + record_offset::price);
    book.flag3 = get_little_endian<std::int32_t>(in + record_offset::flag3);
    book.FLAG = get_little_endian<std::int32_t>(in + record_offset::FLAG);
}
