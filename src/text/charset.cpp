// The conversions built on each platform's own converter below them: the same on every platform.
#include "text/charset.h"

bool is_gbk_text(std::string_view gbk) {
    char scratch[256];
    while (!gbk.empty()) {
        // Each GBK byte takes at most 3 bytes of UTF-8; a piece never ends inside a two-byte character.
        constexpr std::size_t piece_most = sizeof scratch / 3 - 1;
        std::size_t piece = gbk.size() < piece_most ? gbk.size() : piece_most;
        std::size_t end = 0;
        while (end < piece) end += is_gbk_lead(static_cast<unsigned char>(gbk[end])) ? 2 : 1;
        if (end > gbk.size()) end = gbk.size();
        if (utf8_from_gbk(gbk.substr(0, end), scratch).fault != charset_fault::none) return false;
        gbk.remove_prefix(end);
    }
    return true;
}

bool utf8_piece_takes(unsigned char byte, int& follow, std::size_t length, std::size_t limit) {
    if (follow > 0 && is_utf8_continuation(byte)) {
        --follow;  // its room was kept when the character began
        return true;
    }
    int continuations = utf8_continuations(byte);
    if (continuations < 0) continuations = 0;  // a byte alone
    if (length + 1 + static_cast<std::size_t>(continuations) > limit) return false;
    follow = continuations;
    return true;
}

std::size_t wide_to_gbk(const wchar_t* text, std::size_t length, char* out, std::size_t room) {
    std::size_t written = 0;
    for (std::size_t k = 0; k < length; ++k) {
        char gbk[2];
        std::size_t size = gbk_of_wide(text[k], gbk);
        if (size == 0) {
            gbk[0] = '?';
            size = 1;
        }
        if (written + size > room) break;
        for (std::size_t b = 0; b < size; ++b) out[written++] = gbk[b];
    }
    return written;
}

bool typed_character(const char* bytes, std::size_t size, bool utf8, wchar_t& character) {
    wchar_t wide;
    char gbk[2];
    if (!wide_character_of(bytes, size, utf8, wide) || gbk_of_wide(wide, gbk) == 0) return false;
    character = wide;
    return true;
}
