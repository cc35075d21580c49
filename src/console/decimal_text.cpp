#include "console/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

std::string_view decimal_text(double value, std::span<char, decimal_text_room> room) {
    // A finite number to six decimals is exact in both, rounded the same; the few texts of a NaN or an
    // infinity are the C library's own.
    if (std::isfinite(value)) {
        std::to_chars_result done = std::to_chars(room.data(), room.data() + room.size(), value, std::chars_format::fixed, 6);
        if (done.ec == std::errc{}) return std::string_view(room.data(), static_cast<std::size_t>(done.ptr - room.data()));
    }
    int length = std::snprintf(room.data(), room.size(), "%lf", value);
    if (length <= 0) return {};
    return std::string_view(room.data(), static_cast<std::size_t>(length) < room.size() ? static_cast<std::size_t>(length) : room.size() - 1);
}
