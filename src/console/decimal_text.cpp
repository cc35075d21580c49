#include "console/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Below this the product with a million is a double within 2^-11 of the exact product: when it stands
// within 0.49 of a whole number, that number is the exact product rounded, with no tie to break. Every
// price a person types is such a number.
constexpr double exact_below = 8796093.0;  // 2^43 / 1e6, rounded down
constexpr std::int64_t millionths = 1000000;

// The text of `value` as "%lf" shows it, when the millionths decide it alone; empty otherwise.
std::string_view by_millionths(double value, char* room) {
    bool negative = std::signbit(value);
    double magnitude = negative ? -value : value;
    if (!(magnitude < exact_below)) return {};
    double scaled = magnitude * 1e6;
    auto rounded = static_cast<std::int64_t>(scaled + 0.5);  // scaled + 0.5 is exact in this range
    double off = scaled - static_cast<double>(rounded);
    if (off > 0.49 || off < -0.49) return {};
    char* at = room;
    if (negative) *at++ = '-';  // "-0.000000" too, as printf has it
    at = std::to_chars(at, at + 16, rounded / millionths).ptr;
    *at++ = '.';
    std::int64_t fraction = rounded % millionths;
    for (int place = 5; place >= 0; --place) {
        at[place] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return std::string_view(room, static_cast<std::size_t>(at + 6 - room));
}

}  // namespace

std::string_view decimal_text(double value, std::span<char, decimal_text_room> room) {
    // A price is written from its millionths; a number that they do not decide (one of more than six
    // decimals at a tie, a huge one, NaN, an infinity) is the C library's own text.
    if (std::string_view text = by_millionths(value, room.data()); !text.empty()) return text;
    int length = std::snprintf(room.data(), room.size(), "%lf", value);
    if (length <= 0) return {};
    return std::string_view(room.data(), static_cast<std::size_t>(length) < room.size() ? static_cast<std::size_t>(length) : room.size() - 1);
}
