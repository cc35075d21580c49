// The terminal's character set in a UTF-8 locale: GBK text goes out as UTF-8, typed UTF-8 comes in as GBK.
// A character with no form on the other side becomes '?', and so does each byte of a broken sequence.
// No conversion ever writes past the buffer it is given, whatever the bytes.
#pragma once

#include "text/wipe.h"

#include <cstddef>

// False when the platform cannot convert between the two.
bool open_utf8_conversion();

// Converts GBK text piece by piece and hands the UTF-8 to `sink`, in runs of at most 4096 bytes. A lead
// byte that ends one piece is completed by the first byte of the next, so text cut anywhere shows as it
// would have whole.
void gbk_to_utf8(const char* bytes, std::size_t size, void (*sink)(const char*, std::size_t));

// Converts typed UTF-8 to GBK into out[0, room). GBK is never longer, so room for `size` bytes holds it
// all; with less room the conversion stops where the room ends. A character cut off at the end gives one
// '?' for each of its bytes, as any broken sequence does. Returns the bytes written.
std::size_t utf8_to_gbk(const char* in, std::size_t size, char* out, std::size_t room);

// Bytes a UTF-8 lead byte says follow it; -1 for a byte that cannot start a character.
int utf8_continuations(unsigned char lead);

// Where a piece of typed UTF-8 may end, so that every piece converts as it would within the whole text:
// false when `byte`, coming after `length` bytes of a piece of at most `limit` (>= 4) bytes, begins a
// character that would not fit, and so must begin the next piece. `follow` carries the continuation bytes
// still expected from one byte to the next (0 at the start of a piece).
bool utf8_piece_takes(unsigned char byte, int& follow, std::size_t length, std::size_t limit);

// One piece of a typed UTF-8 line, as GBK in buffer[0, capacity): at most `capacity` bytes of typing,
// ending on a whole character, or with the line end when the line ends within them. `read_byte` gives the
// next byte typed (negative at the end of input); a byte that must begin the next piece is handed to
// `hold_back`, which gives it to the next read. 0 only at the end of input.
template <typename ReadByte, typename HoldBack>
std::size_t read_utf8_line_piece(char* buffer, std::size_t capacity, ReadByte read_byte, HoldBack hold_back) {
    char typed[4096];
    std::size_t limit = capacity < sizeof typed ? capacity : sizeof typed;
    std::size_t length = 0;
    int follow = 0;
    while (length < limit) {
        int byte = read_byte();
        if (byte < 0) break;
        if (!utf8_piece_takes(static_cast<unsigned char>(byte), follow, length, limit)) {
            hold_back(byte);
            break;
        }
        typed[length++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    return utf8_to_gbk(typed, length, buffer, capacity);
}

// The GBK codes of one key press that began with UTF-8 lead byte `lead`: its continuation bytes come from
// `read_byte`. At most 4 codes into `codes`; their count.
template <typename ReadByte>
std::size_t read_utf8_key(unsigned char lead, ReadByte read_byte, char (&codes)[4]) {
    char typed[4] = {static_cast<char>(lead)};
    std::size_t length = 1;
    for (int follow = utf8_continuations(lead); follow > 0; --follow) {
        int next = read_byte();
        if (next < 0) break;
        typed[length++] = static_cast<char>(next);
    }
    std::size_t size = utf8_to_gbk(typed, length, codes, sizeof codes);
    wipe_bytes(typed, sizeof typed);  // it may have been a password key
    return size;
}

// --- the line editor's wide characters ------------------------------------------------------------------

// False when the platform cannot convert between wide characters and GBK.
bool open_wide_conversion();

// One typed character, in UTF-8 or in GBK, as a wide character; false when the bytes are no character
// or the character has no GBK form (the catalogue could not hold it).
bool typed_character(const char* bytes, std::size_t size, bool utf8, wchar_t& character);

// Wide text to GBK, at most `room` bytes, never a character cut in two; the bytes written.
std::size_t wide_to_gbk(const wchar_t* text, std::size_t length, char* out, std::size_t room);

// GBK text to wide characters, at most `room` of them; a byte that is no GBK becomes '?'. The count.
std::size_t gbk_to_wide(const char* text, std::size_t size, wchar_t* out, std::size_t room);
