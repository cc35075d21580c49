// The byte rules of GBK (code page 936), the character set of every text inside the programs: a byte
// below 0x80 is a character alone; a lead byte followed by a trail byte is one two-byte character.
#pragma once

#include <cstddef>

inline constexpr unsigned int gbk_code_page = 936;

// A control byte (0x00 to 0x1F, and DEL): it drives a terminal rather than showing as a character. The
// same bytes are control bytes in UTF-8 and in a wide character's value.
constexpr bool is_control_byte(int byte) { return (byte >= 0 && byte < 0x20) || byte == 0x7F; }

// A two-byte character: a lead byte, then a trail byte of the range below other than DEL.
inline constexpr int gbk_first_lead = 0x81, gbk_last_lead = 0xFE;
inline constexpr int gbk_first_trail = 0x40, gbk_last_trail = 0xFE;
inline constexpr int gbk_lead_count = gbk_last_lead - gbk_first_lead + 1;
inline constexpr int gbk_trail_count = gbk_last_trail - gbk_first_trail;  // DEL aside

constexpr bool is_gbk_lead(int byte) { return byte >= gbk_first_lead && byte <= gbk_last_lead; }
constexpr bool is_gbk_trail(int byte) { return byte >= gbk_first_trail && byte <= gbk_last_trail && byte != 0x7F; }

// Where a lead and trail byte stand among all the two-byte codes, lead by lead, each lead's trails in order.
constexpr int gbk_code_index(unsigned char lead, unsigned char trail) {
    return (lead - gbk_first_lead) * gbk_trail_count + (trail - gbk_first_trail) - (trail > 0x7F ? 1 : 0);
}

// GB18030, which a GBK keyboard may send, has four-byte characters too: a lead byte, a digit, a lead byte, a
// digit. A digit behind a lead byte begins one; GBK has none of them.
constexpr bool begins_gb18030_four_bytes(int second) { return second >= '0' && second <= '9'; }

// The GBK bytes a typed character takes: ASCII one, any other two (the most it can take in GBK, so that a
// line never holds more than its field).
constexpr std::size_t gbk_width(wchar_t c) { return c < 0x80 ? 1 : 2; }

// Bytes of a sequence that is no GBK character, skipped as one: a lead byte and a trail byte that together
// name no character are one unknown character; a lead byte without a trail byte is one byte alone, so the
// line end or letter behind it survives.
constexpr std::size_t bad_gbk_width(const char* at, std::size_t left) {
    return left >= 2 && is_gbk_lead(static_cast<unsigned char>(at[0])) &&
                   is_gbk_trail(static_cast<unsigned char>(at[1]))
               ? 2
               : 1;
}

// Row 0xA3 holds the full-width forms of ASCII's printable characters in ASCII's order (0xA3B1 is "１"):
// the ASCII character a two-byte character is the full-width form of, or 0.
constexpr char gbk_full_width_ascii(int lead, int trail) {
    return lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE ? static_cast<char>(trail - 0x80) : '\0';
}
