// The terminal's character set in a UTF-8 locale: GBK text goes out as UTF-8, typed UTF-8 comes in as GBK.
// A character with no form on the other side becomes '?'.
#pragma once

#include <cstddef>

// False when the platform cannot convert between the two.
bool open_utf8_conversion();

// Converts GBK text piece by piece and hands the UTF-8 to `sink`. A lead byte that ends one piece is
// completed by the first byte of the next.
void gbk_to_utf8(const char* bytes, std::size_t size, void (*sink)(const char*, std::size_t));

// Converts typed UTF-8 to GBK into `out`, which has room for `size` bytes (GBK is never longer). A character
// cut off at the end becomes '?'. Returns the bytes written.
std::size_t utf8_to_gbk(const char* in, std::size_t size, char* out);

// Bytes a UTF-8 lead byte says follow it; -1 for a byte that cannot start a character.
int utf8_continuations(unsigned char lead);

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
