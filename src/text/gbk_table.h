// GBK as a table, made from iconv's GBK (tools/make_gbk_table.py) and checked against it on every pair
// and every character (tests/gbk_table_test.cpp): the conversion of the programs' every text at the speed
// of a look-up, in both directions.
#pragma once

#include "text/gbk.h"

#include <cstddef>
#include <cstdint>

// Every lead byte a row, every trail byte a column (DEL's too, which holds no character).
inline constexpr int gbk_leads = gbk_lead_count, gbk_trails = gbk_last_trail - gbk_first_trail + 1;

extern const std::uint16_t gbk_single_characters[128];  // bytes 0x80-0xFF alone
extern const std::uint16_t gbk_pair_characters[gbk_leads][gbk_trails];

struct gbk_reverse_exception {
    std::uint16_t character;
    std::uint16_t gbk;  // a single byte, lead << 8 | trail, or 0 for none
};
extern const gbk_reverse_exception gbk_reverse_exceptions[];
extern const std::size_t gbk_reverse_exception_count;

// The character of a GBK pair, or 0 when the two bytes are no GBK character.
inline char32_t gbk_pair_character(unsigned char lead, unsigned char trail) {
    if (!is_gbk_lead(lead) || trail < gbk_first_trail || trail > gbk_last_trail) return 0;
    return gbk_pair_characters[lead - gbk_first_lead][trail - gbk_first_trail];
}

// The GBK form of a character of 0x80 and above: a single byte (0x80-0xFF), a pair (lead << 8 | trail), or
// 0 when GBK has no form for it.
std::uint16_t gbk_form_of(char32_t character);

// What of a text converts regularly: each character in the table, whole, with room for it. A conversion
// stops at the end of the input, at a character that does not fit the room (`out_full`), or at the first
// byte that is not the start of a regular character (a byte that is no GBK, a broken or cut-off UTF-8
// sequence, a character GBK lacks), which the caller decides. The room past what it reports written may
// have been written too.
struct regular_conversion {
    std::size_t in_used;
    std::size_t out_used;
    bool out_full;
};
regular_conversion gbk_to_utf8_regular(const char* in, std::size_t size, char* out, std::size_t room);
regular_conversion utf8_to_gbk_regular(const char* in, std::size_t size, char* out, std::size_t room);
