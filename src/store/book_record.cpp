/*
 * Converts a book to and from its 112-byte image, leaving the six shared fields to the templates
 * and adding the two flags here.
 */
#include "store/book_record.h"

#include "store/book_fields_image.h"

#include <cstring>

void encode_record(const book_information& book, record_image image) {
    unsigned char* out = image.data();
    encode_book_fields(book, out);
    image_bytes::put_little_endian(out + record_offset::flag3, book.flag3);
    image_bytes::put_little_endian(out + record_offset::FLAG, book.FLAG);
}

void decode_record(const_record_image image, book_information& book) {
    const unsigned char* in = image.data();
    // Clears the struct's padding too, which the assignments below do not set.
    std::memset(&book, 0, sizeof book);
    decode_book_fields(in, book);
    book.flag3 = image_bytes::get_little_endian<std::int32_t>(in + record_offset::flag3);
    book.FLAG = image_bytes::get_little_endian<std::int32_t>(in + record_offset::FLAG);
}
