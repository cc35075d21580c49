// The byte rules of GBK (code page 936), the character set of every text inside the programs: a byte
// below 0x80 is a character alone; a lead byte followed by a trail byte is one two-byte character.
#pragma once

inline constexpr unsigned int gbk_code_page = 936;

constexpr bool is_gbk_lead(int byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool is_gbk_trail(int byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
