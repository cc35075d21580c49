/*
 * Lays out the expected record bytes field by field at fixed offsets in a zero-filled string, so a
 * byte that no field writes stays zero. A book is checked for text length in image() before
 * image_of() lays it out, and the list forms join such images with nothing between them.
 */
#include "support/record_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Replaces exactly as many bytes as it writes, so the image keeps its length: "Ann" at offset 22
// changes bytes 22 to 24.
void put_text(std::string& image, std::size_t offset, const std::string& text) {
    image.replace(offset, std::min<std::size_t>(text.size(), 22), text.substr(0, 22));
}

// Byte by byte from the lowest, whatever the host's own order.
void put_little_endian(std::string& image, std::size_t offset, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) image[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

std::string image_of(const stored_record& record) {
    std::string image(112, '\0');
    put_text(image, 0, record.book_name);
    put_text(image, 22, record.book_author);
    // The unsigned cast keeps a negative number's bit pattern: -7 becomes FFFFFFF9 and is stored
    // as F9 FF FF FF.
    put_little_endian(image, 44, static_cast<std::uint32_t>(record.list_number), 4);
    put_text(image, 48, record.Press);
    put_text(image, 70, record.time_publish);
    image.replace(92, 4, 4, static_cast<char>(record.padding));
    std::uint64_t price_bits;
    std::memcpy(&price_bits, &record.price, 8);
    put_little_endian(image, 96, price_bits, 8);
    put_little_endian(image, 104, static_cast<std::uint32_t>(record.flag3), 4);
    put_little_endian(image, 108, static_cast<std::uint32_t>(record.FLAG), 4);
    return image;
}

std::string image(const book& b) {
    for (const std::string* text : {&b.title, &b.author, &b.press, &b.time}) EXPECT_LE(text->size(), 21u) << *text;
    return image_of({b.title, b.author, b.class_number, b.press, b.time, b.price, b.flag3});
}

std::string images(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += image(b);
    return all;
}

std::string prototype_images(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += image(b).substr(0, 104);
    return all;
}
