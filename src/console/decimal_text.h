// A number with six decimals, byte for byte as "%lf" shows it in the C locale, written from its millionths
// without printf's format parsing wherever they decide it: the record display shows every book's price this
// way.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The longest text: -DBL_MAX has 309 digits before the full stop, then the point and six decimals.
inline constexpr std::size_t decimal_text_room = 320;

// `value` as "%lf" shows it, in `room`.
std::string_view decimal_text(double value, std::span<char, decimal_text_room> room);
