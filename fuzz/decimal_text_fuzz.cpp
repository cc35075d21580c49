// Prices as the record display writes them: any eight bytes read as the price of a record (the data file
// may hold any), written as "%lf" writes them, byte for byte.
#include "console/decimal_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double price;
    std::memcpy(&price, data, sizeof price);
    char room[decimal_text_room];
    std::string_view text = decimal_text(price, room);
    char expected[decimal_text_room + 16];
    int length = std::snprintf(expected, sizeof expected, "%lf", price);
    if (length < 0 || text != std::string_view(expected, static_cast<std::size_t>(length))) std::abort();
    return 0;
}
