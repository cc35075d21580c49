#include "text/gbk_table.h"

#include "text/charset.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Character to GBK form, made from the pairs on first use (only typed text and imports need it): the
// table's first byte or pair of a character, then the few characters iconv gives another form.
std::array<std::uint16_t, 0x10000> gbk_forms;
bool gbk_forms_made;

void make_gbk_forms() {
    for (int single = 0; single < 128; ++single) {
        std::uint16_t character = gbk_single_characters[single];
        if (character != 0 && gbk_forms[character] == 0) gbk_forms[character] = static_cast<std::uint16_t>(0x80 + single);
    }
    for (int lead = 0; lead < gbk_leads; ++lead) {
        for (int trail = 0; trail < gbk_trails; ++trail) {
            std::uint16_t character = gbk_pair_characters[lead][trail];
            if (character != 0 && gbk_forms[character] == 0)
                gbk_forms[character] = static_cast<std::uint16_t>((gbk_first_lead + lead) << 8 | (gbk_first_trail + trail));
        }
    }
    for (const gbk_reverse_exception* other = gbk_reverse_exceptions; other->character != 0; ++other)
        gbk_forms[other->character] = other->gbk;
    gbk_forms_made = true;
}

// One regular character: the input bytes it takes (0 when the bytes there begin none) and the length of its
// form in the target character set.
struct regular_character {
    std::size_t width = 0;
    std::size_t length = 0;
};

// The most bytes one character's form takes, in either direction.
constexpr std::size_t longest_form = 3;

// ASCII bytes taken a word at a time: the same bytes in GBK and in UTF-8 (the screens' blanks, tabs and
// rules, the digits), between two Chinese characters in runs of a few.
constexpr std::size_t ascii_word = sizeof(std::uint64_t);
constexpr std::uint64_t high_bits = 0x8080808080808080u;

// What of a text converts regularly, either way: ASCII is copied as it is; any other character is what
// `convert_one` writes of the bytes it begins with, straight into the output while there is room for the
// longest form. Where a word of input and of room is left, the ASCII before the next other character is
// copied as one word, so that the end of each short run costs no mispredicted branch: the word's bytes
// past that run land where the next character's form goes, and may be left past what is reported written.
template <typename ConvertOne>
regular_conversion convert_regular(const char* in, std::size_t size, char* out, std::size_t room, ConvertOne convert_one) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < size) {
        if constexpr (std::endian::native == std::endian::little) {
            if (size - at >= ascii_word && room - written >= ascii_word) {
                std::uint64_t word;
                std::memcpy(&word, bytes + at, ascii_word);
                std::memcpy(out + written, &word, ascii_word);
                std::uint64_t others = word & high_bits;
                std::size_t ascii = others == 0 ? ascii_word : static_cast<std::size_t>(std::countr_zero(others)) / 8;
                at += ascii;
                written += ascii;
                if (ascii == ascii_word) continue;
            }
        }
        if (bytes[at] < 0x80) {
            if (written == room) return {at, written, true};
            out[written++] = static_cast<char>(bytes[at++]);
            continue;
        }
        // Other characters come in runs too: the next is looked at before the next word.
        do {
            char spare[longest_form];
            bool roomy = room - written >= longest_form;
            regular_character character = convert_one(bytes + at, size - at, roomy ? out + written : spare);
            if (character.width == 0) return {at, written, false};
            if (!roomy) {
                if (room - written < character.length) return {at, written, true};
                std::memcpy(out + written, spare, character.length);
            }
            written += character.length;
            at += character.width;
        } while (at < size && bytes[at] >= 0x80);
    }
    return {at, written, false};
}

}  // namespace

std::uint16_t gbk_form_of(char32_t character) {
    if (character < 0x80 || character > 0xFFFF) return 0;
    if (!gbk_forms_made) make_gbk_forms();
    return gbk_forms[character];
}

regular_conversion gbk_to_utf8_regular(const char* in, std::size_t size, char* out, std::size_t room) {
    return convert_regular(in, size, out, room, [](const unsigned char* at, std::size_t left, char* form) {
        bool pair = is_gbk_lead(at[0]) && left > 1;
        char32_t character = pair ? gbk_pair_character(at[0], at[1]) : gbk_single_characters[at[0] - 0x80];
        std::size_t width = pair ? 2 : 1;
        if (character == 0) return regular_character{};
        if (character < 0x800) {
            form[0] = static_cast<char>(0xC0 | character >> 6);
            form[1] = static_cast<char>(0x80 | (character & 0x3F));
            return regular_character{width, 2};
        }
        form[0] = static_cast<char>(0xE0 | character >> 12);
        form[1] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
        form[2] = static_cast<char>(0x80 | (character & 0x3F));
        return regular_character{width, 3};
    });
}

regular_conversion utf8_to_gbk_regular(const char* in, std::size_t size, char* out, std::size_t room) {
    return convert_regular(in, size, out, room, [](const unsigned char* at, std::size_t left, char* form) {
        // Only well-formed two- and three-byte characters are regular: GBK has none past U+FFFF.
        std::size_t width = well_formed_utf8_size(std::string_view(reinterpret_cast<const char*>(at), left));
        char32_t character;
        if (width == 2)
            character = static_cast<char32_t>(at[0] & 0x1F) << 6 | (at[1] & 0x3F);
        else if (width == 3)
            character = static_cast<char32_t>(at[0] & 0x0F) << 12 | static_cast<char32_t>(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
        else
            return regular_character{};
        std::uint16_t gbk = gbk_form_of(character);
        if (gbk == 0) return regular_character{};
        if (gbk < 0x100) {
            form[0] = static_cast<char>(gbk);
            return regular_character{width, 1};
        }
        form[0] = static_cast<char>(gbk >> 8);
        form[1] = static_cast<char>(gbk & 0xFF);
        return regular_character{width, 2};
    });
}
