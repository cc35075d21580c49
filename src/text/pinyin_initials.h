// The first letters of the Mandarin readings of each two-byte GBK character, as a person types them to
// find a text by its initials ("hlm" for 红楼梦). The table is generated from the Unihan database by
// src/text/generate_pinyin_initials.py; a character with several readings has the letters of them all.
#pragma once

#include "text/gbk.h"

#include <array>
#include <cstdint>

// Letter 'a' + k is bit k.
using pinyin_initials_table = std::array<std::uint32_t, gbk_lead_count * gbk_trail_count>;

// The table from the generated rows: per lead byte, one entry per trail byte in order, separated by a
// blank, each the letters of the character or '-' for none.
constexpr pinyin_initials_table read_pinyin_initials(const char* const (&rows)[gbk_lead_count]) {
    pinyin_initials_table table{};
    for (int lead = 0; lead < gbk_lead_count; ++lead) {
        int entry = lead * gbk_trail_count;
        for (const char* at = rows[lead]; *at != '\0'; ++at) {
            if (*at == ' ') ++entry;
            else if (*at >= 'a' && *at <= 'z') table[static_cast<std::size_t>(entry)] |= 1u << (*at - 'a');
        }
    }
    return table;
}

extern const pinyin_initials_table pinyin_initials;

// The letters of the character lead, trail as bits (0 for a code that is no character or has no reading).
inline std::uint32_t initials_of(unsigned char lead, unsigned char trail) {
    if (!is_gbk_lead(lead) || !is_gbk_trail(trail)) return 0;
    return pinyin_initials[static_cast<std::size_t>(gbk_code_index(lead, trail))];
}
