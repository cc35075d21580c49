// The text conversions over the Windows API: code page 936 <-> UTF-16 <-> UTF-8.
//
// Code page 936 maps more than the GBK of the POSIX build: the user-defined pairs (such as A140 ->
// U+E4C6) and a few more codes, all to the private use area. A catalogue must read the same on both
// systems, so a pair counts as GBK only when it names a character outside that area; what has no GBK form
// on POSIX has none here.
#include "text/charset.h"

#include <windows.h>

namespace {

bool is_private_use(wchar_t character) { return character >= 0xE000 && character <= 0xF8FF; }

// The character that one GBK character of `width` (1 or 2) bytes names; false when it names none.
bool wide_of_gbk(const char* at, std::size_t width, wchar_t& character) {
    unsigned char first = static_cast<unsigned char>(at[0]);
    if (width == 1 && first < 0x80) {
        character = static_cast<wchar_t>(first);
        return true;
    }
    if (width == 2 && !(is_gbk_lead(first) && is_gbk_trail(static_cast<unsigned char>(at[1])))) return false;
    wchar_t wide[2];
    int length = MultiByteToWideChar(gbk_code_page, MB_ERR_INVALID_CHARS, at, static_cast<int>(width), wide, 2);
    if (length != 1 || is_private_use(wide[0])) return false;
    character = wide[0];
    return true;
}

// How many bytes the GBK character at `at` takes by its bytes alone (whether or not it names a
// character), and whether a lead byte was cut off by the end of the text.
std::size_t gbk_width(const char* at, std::size_t left, bool& cut_off) {
    unsigned char first = static_cast<unsigned char>(at[0]);
    cut_off = left == 1 && is_gbk_lead(first);
    return bad_gbk_width(at, left);
}

// One character of UTF-16 (one unit, or a surrogate pair) as UTF-8 into `out`; its size, 0 when it
// does not fit or is no character.
std::size_t utf8_of_wide(const wchar_t* wide, int units, char* out, std::size_t room) {
    char utf8[4];
    int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, units, utf8, sizeof utf8, nullptr, nullptr);
    if (size <= 0 || static_cast<std::size_t>(size) > room) return 0;
    for (int k = 0; k < size; ++k) out[k] = utf8[k];
    return static_cast<std::size_t>(size);
}

char32_t code_point(const wchar_t* wide, int units) {
    if (units == 2)
        return 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (static_cast<char32_t>(wide[1]) - 0xDC00);
    return static_cast<char32_t>(wide[0]);
}

}  // namespace

bool locale_is_utf8() { return false; }
bool locale_is_gbk() { return false; }

// --- whole texts, strictly -----------------------------------------------------------------------------------

text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out) {
    text_conversion result;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t width = well_formed_utf8_size(utf8.substr(at));
        wchar_t wide[2];
        int units = width == 0 ? 0
                               : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + at,
                                                     static_cast<int>(width), wide, 2);
        if (units <= 0) {
            result.fault = charset_fault::invalid_source;
            return result;
        }
        char gbk[2];
        std::size_t size = units == 1 ? gbk_of_wide(wide[0], gbk) : 0;
        if (size == 0) {
            result.fault = charset_fault::unrepresentable;
            result.character = code_point(wide, units);
            return result;
        }
        if (size > out.size() - result.size) {
            result.fault = charset_fault::no_room;
            return result;
        }
        for (std::size_t k = 0; k < size; ++k) out[result.size++] = gbk[k];
        at += width;
    }
    return result;
}

text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced) {
    text_conversion result;
    std::size_t at = 0;
    while (at < gbk.size()) {
        bool cut_off = false;
        std::size_t width = gbk_width(gbk.data() + at, gbk.size() - at, cut_off);
        wchar_t character;
        std::size_t room = out.size() - result.size;
        if (!cut_off && wide_of_gbk(gbk.data() + at, width, character)) {
            std::size_t size = utf8_of_wide(&character, 1, out.data() + result.size, room);
            if (size == 0) {
                result.fault = charset_fault::no_room;
                return result;
            }
            result.size += size;
        } else if (replaced == nullptr) {
            result.fault = charset_fault::invalid_source;
            return result;
        } else if (room == 0) {
            result.fault = charset_fault::no_room;
            return result;
        } else {
            out[result.size++] = '?';
            ++*replaced;
        }
        at += width;
    }
    return result;
}

// --- the terminal's text -------------------------------------------------------------------------------------

// The console takes wide characters; a UTF-8 terminal is a POSIX one.
bool open_utf8_conversion() { return false; }

// --- wide characters -----------------------------------------------------------------------------------------

bool open_wide_conversion() { return true; }

bool wide_character_of(const char* bytes, std::size_t size, bool utf8, wchar_t& character) {
    if (utf8) return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), &character, 1) == 1;
    return size > 0 && size <= 2 && (size == 2) == is_gbk_lead(static_cast<unsigned char>(bytes[0])) &&
           wide_of_gbk(bytes, size, character);
}

std::size_t gbk_of_wide(wchar_t character, char (&out)[2]) {
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    if (is_private_use(character) || IS_HIGH_SURROGATE(character) || IS_LOW_SURROGATE(character)) return 0;
    char gbk[2];
    BOOL used_default = FALSE;
    int size = WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, &character, 1, gbk, sizeof gbk, nullptr,
                                   &used_default);
    if (size <= 0 || used_default) return 0;
    // Only a code that reads back as this very character: the code page also writes some characters as
    // codes that name another.
    wchar_t back;
    if (!wide_of_gbk(gbk, static_cast<std::size_t>(size), back) || back != character) return 0;
    out[0] = gbk[0];
    if (size == 2) out[1] = gbk[1];
    return static_cast<std::size_t>(size);
}

std::size_t gbk_to_wide(const char* text, std::size_t size, wchar_t* out, std::size_t room) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < size && count < room) {
        bool cut_off = false;
        std::size_t width = gbk_width(text + at, size - at, cut_off);
        wchar_t character;
        out[count++] = !cut_off && wide_of_gbk(text + at, width, character) ? character : L'?';
        at += width;
    }
    return count;
}
