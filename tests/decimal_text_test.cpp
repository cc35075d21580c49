// Prices shown as "%lf" shows them: the record display's own writer against the C library's printf, on
// the numbers where a fixed-point writer goes wrong (rounding at the sixth decimal, ties, negative zero,
// the largest and smallest doubles, NaN and infinity of either sign).
#include "console/decimal_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printf_text(double value) {
    char text[decimal_text_room + 16];
    int length = std::snprintf(text, sizeof text, "%lf", value);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string written(double value) {
    char room[decimal_text_room];
    return std::string(decimal_text(value, room));
}

TEST(DecimalText, AsPrintfShowsTheHardNumbers) {
    const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[] = {
        0.0, -0.0, 9.5, 12.3, -12.3, 0.1, 1e-7, -1e-7, 5e-7, 4.9999999e-7, 0.0000005, 0.0000015, 0.0000025,
        1.0000005, 2.5e-6, 0.1234565, 0.1234575, 123456789.123456789, 999999.9999995, 999999.9999994,
        1e15, 1e16, 1e17 + 1, 9007199254740993.0, 1e22, 1e23, 1e100, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN,
        -DBL_MIN, DBL_TRUE_MIN, std::nextafter(1.0, 2.0), std::nextafter(0.5, 0.0),
        // prices as typed, and where the millionths stop deciding the text: a tie in the seventh decimal,
        // the edge of the range they are exact in
        19.99, 21.5, -0.25, 1e-9, -1e-9, 0.0078125, 0.0000035, 12.3456785, 8796092.9999995, 8796092.999999,
        8796093.0, 8796093.022208, 8796093.5, std::nextafter(8796093.0, 0.0), 9100000000.000011, 13000000000.000011,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), quiet_nan,
        -quiet_nan, std::numeric_limits<double>::signaling_NaN(),
    };
    for (double value : cases) EXPECT_EQ(written(value), printf_text(value)) << printf_text(value);
    EXPECT_EQ(written(-DBL_MAX).size(), 1 + 309 + 1 + 6u);  // the longest text fits its room
}

TEST(DecimalText, AsPrintfShowsAnyBitPattern) {
    std::mt19937_64 random(35);
    for (int k = 0; k < 200000; ++k) {
        std::uint64_t bits = random();
        if (k % 2 == 0) bits = (bits & 0x800FFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(1023 + k % 60 - 30) << 52);  // near 1
        double value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(written(value), printf_text(value)) << std::hex << bits;
    }
}

// Numbers of up to nine decimals and their neighbours, over the range where the millionths decide the text
// and past it: the sixth decimal rounded up, down and at a tie.
TEST(DecimalText, AsPrintfShowsPricesOfAnyDecimals) {
    std::mt19937_64 random(36);
    for (int k = 0; k < 200000; ++k) {
        double power = std::pow(10.0, static_cast<double>(k % 10));
        double value = static_cast<double>(random() % 20000000000ull) / power;
        if (k % 3 == 1) value = std::nextafter(value, 0.0);
        if (k % 3 == 2) value = std::nextafter(value, 1e300);
        if (k % 4 == 0) value = -value;
        ASSERT_EQ(written(value), printf_text(value)) << value;
    }
}

}  // namespace
