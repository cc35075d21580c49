// Text between GBK, the character set of every text inside the programs, and the character sets around
// them: UTF-8 (a terminal's or a file's) and the wide characters of a line editor or of the Windows API.
//
// One converter, in two modes. The strict one is for files that other programs read and write: a text
// either converts whole or the conversion says why not. The replacing one is for the terminal, where a
// character with no form on the other side becomes '?', and so does each byte of a broken sequence. Both
// take GBK to be exactly what the POSIX iconv calls GBK, on every platform, so both builds store the same
// bytes for the same text. No conversion ever writes past the buffer it is given, whatever the bytes.
#pragma once

#include "text/gbk.h"

#include <cstddef>
#include <span>
#include <string_view>

// The byte-order mark a UTF-8 text may begin with (U+FEFF), which names its character set and is no part of it.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// A byte that continues a UTF-8 character (10xxxxxx), never one that begins it.
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes a UTF-8 lead byte says follow it, by the lead byte alone; -1 for a byte that cannot start a
// character. Lenient: what a reader takes as one character while it comes, whole or not.
constexpr int utf8_continuations(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The size of the UTF-8 character `text` begins with, or 0 when it begins none. Strict: the bytes its lead
// promises, all there, all continuation bytes, and no overlong form, no surrogate, nothing past U+10FFFF.
constexpr std::size_t well_formed_utf8_size(std::string_view text) {
    if (text.empty()) return 0;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    int follow = utf8_continuations(lead);
    if (follow <= 0) return follow == 0 ? 1 : 0;
    if (static_cast<std::size_t>(follow) >= text.size()) return 0;  // cut short
    for (int k = 1; k <= follow; ++k)
        if (!is_utf8_continuation(static_cast<unsigned char>(text[static_cast<std::size_t>(k)]))) return 0;
    // The second byte's range is narrower after the leads whose plain range would reach past the rules.
    unsigned char second = static_cast<unsigned char>(text[1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return static_cast<std::size_t>(follow) + 1;
}

// --- the locale ----------------------------------------------------------------------------------------------

// The character set of the locale the program runs in (after setlocale): UTF-8, or GBK (GB18030 taken as
// GBK). Always false on Windows, whose console speaks wide characters.
bool locale_is_utf8();
bool locale_is_gbk();

// --- whole texts, strictly -----------------------------------------------------------------------------------

enum class charset_fault {
    none,
    invalid_source,   // the bytes are no text in the source character set
    unrepresentable,  // a character has no form in the target character set
    no_room,          // the converted text does not fit the output
};

struct text_conversion {
    std::size_t size = 0;  // bytes of the text in the output; the output past them may be written too
    charset_fault fault = charset_fault::none;
    char32_t character = 0;  // unrepresentable: the character without a form in the target
};

// UTF-8 to GBK. GBK is never longer than the UTF-8 it comes from.
text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out);

// GBK to UTF-8, at most 3 bytes for each GBK byte. With `replaced` given, each byte sequence that is no GBK
// becomes '?' and is counted there instead of ending the conversion.
text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced = nullptr);

// True when the bytes are GBK text throughout.
bool is_gbk_text(std::string_view gbk);

// --- the terminal's text, replacing ----------------------------------------------------------------------
// A UTF-8 terminal is a POSIX one: the Windows console takes wide characters, so the Windows build has
// only open_utf8_conversion, which says false there.

// False when the platform cannot convert between the two.
bool open_utf8_conversion();

// Converts GBK text piece by piece and hands the UTF-8 to `sink`, in runs of at most 4096 bytes. A lead
// byte that ends one piece is completed by the first byte of the next, so text cut anywhere shows as it
// would have whole.
void gbk_to_utf8(const char* bytes, std::size_t size, void (*sink)(const char*, std::size_t));

// Converts typed UTF-8 to GBK into out[0, room). GBK is never longer, so room for `size` bytes holds it
// all; with less room the conversion stops where the room ends. A character cut off at the end gives one
// '?' for each of its bytes, as any broken sequence does. Returns the bytes of the text; out[0, room) past
// them may be written too.
std::size_t utf8_to_gbk(const char* in, std::size_t size, char* out, std::size_t room);

// Where a piece of typed UTF-8 may end, so that every piece converts as it would within the whole text:
// false when `byte`, coming after `length` bytes of a piece of at most `limit` (>= 4) bytes, begins a
// character that would not fit, and so must begin the next piece. `follow` carries the continuation bytes
// still expected from one byte to the next (0 at the start of a piece).
bool utf8_piece_takes(unsigned char byte, int& follow, std::size_t length, std::size_t limit);

// --- wide characters -----------------------------------------------------------------------------------------

// False when the platform cannot convert between wide characters and GBK.
bool open_wide_conversion();

// One typed character, in UTF-8 or in GBK, as a wide character; false when the bytes are no character
// or the character has no GBK form (the catalogue could not hold it).
bool typed_character(const char* bytes, std::size_t size, bool utf8, wchar_t& character);

// The same, whether or not GBK has the character.
bool wide_character_of(const char* bytes, std::size_t size, bool utf8, wchar_t& character);

// Wide text to GBK, at most `room` bytes, never a character cut in two; a character without a GBK form
// becomes '?'. The bytes written.
std::size_t wide_to_gbk(const wchar_t* text, std::size_t length, char* out, std::size_t room);

// The GBK form of one wide character into `out`: its size (1 or 2), or 0 when GBK has no form for it.
std::size_t gbk_of_wide(wchar_t character, char (&out)[2]);

// GBK text to wide characters, at most `room` of them; a byte that is no GBK becomes '?'. The count.
std::size_t gbk_to_wide(const char* text, std::size_t size, wchar_t* out, std::size_t room);
