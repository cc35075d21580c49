#include "text/text_match.h"

#include "text/gbk.h"
#include "text/pinyin_initials.h"

#include <cstddef>
#include <cstdint>

namespace {

// Letters a to z as bits 0 to 25, digits 0 to 9 as bits 26 to 35.
using symbols = std::uint64_t;

constexpr symbols symbol_of_ascii(unsigned char c) {
    if (c >= 'a' && c <= 'z') return symbols{1} << (c - 'a');
    if (c >= 'A' && c <= 'Z') return symbols{1} << (c - 'A');
    if (c >= '0' && c <= '9') return symbols{1} << (26 + c - '0');
    return 0;
}

std::size_t character_size(std::string_view text, std::size_t at) {
    return is_gbk_lead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// What the character at `at` may be typed as.
symbols symbols_of(std::string_view text, std::size_t at, std::size_t size) {
    auto lead = static_cast<unsigned char>(text[at]);
    if (size == 1) return symbol_of_ascii(lead);
    auto trail = static_cast<unsigned char>(text[at + 1]);
    if (char ascii = gbk_full_width_ascii(lead, trail)) return symbol_of_ascii(static_cast<unsigned char>(ascii));
    return initials_of(lead, trail);
}

bool only_letters_and_digits(std::string_view typed) {
    for (char c : typed)
        if (symbol_of_ascii(static_cast<unsigned char>(c)) == 0) return false;
    return !typed.empty();
}

// The letters matched from the character at `at` on, characters without symbols passed over.
bool letters_from(std::string_view text, std::size_t at, std::string_view letters) {
    std::size_t next = 0;
    while (next < letters.size() && at < text.size()) {
        std::size_t size = character_size(text, at);
        symbols can_be = symbols_of(text, at, size);
        at += size;
        if (can_be == 0) continue;
        if ((can_be & symbol_of_ascii(static_cast<unsigned char>(letters[next]))) == 0) return false;
        ++next;
    }
    return next == letters.size();
}

}  // namespace

bool text_contains(std::string_view text, std::string_view part) {
    if (part.empty()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); at += character_size(text, at))
        if (std::string_view(text.data() + at, part.size()) == part) return true;
    return false;
}

bool initials_match(std::string_view text, std::string_view letters) {
    if (!only_letters_and_digits(letters)) return false;
    for (std::size_t at = 0; at < text.size(); at += character_size(text, at)) {
        std::size_t size = character_size(text, at);
        // A match starts on a character that is typed, not on punctuation before it.
        if (symbols_of(text, at, size) != 0 && letters_from(text, at, letters)) return true;
    }
    return false;
}

bool text_matches(std::string_view text, std::string_view typed) {
    return text_contains(text, typed) || initials_match(text, typed);
}
