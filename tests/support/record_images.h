// The stored images the data files must hold, written byte by byte at the file's offsets, independently
// of the program's own encoder.
#pragma once

#include "support/books.h"

#include <cstdint>
#include <string>
#include <vector>

// One record as a file may hold it, whoever wrote the file.
struct stored_record {
    std::string book_name{}, book_author{};  // a text of 22 bytes or more fills its field with no zero byte
    std::int32_t list_number = 0;
    std::string Press{}, time_publish{};
    double price = 0;
    std::int32_t flag3 = 1;
    std::int32_t FLAG = 0;
    unsigned char padding = 0;  // each of the four bytes before the price
};

// The 112-byte image, numbers little-endian.
std::string image_of(const stored_record& record);

// The image of a book as the program must store it (every text within 21 bytes).
std::string image(const book& b);
std::string images(const std::vector<book>& books);

// The prototype's 104-byte images: the full image without its two flags.
std::string prototype_images(const std::vector<book>& books);
