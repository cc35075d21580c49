#include "text/gbk_table.h"

#include "text/charset.h"

#include <array>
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

// What of a text converts regularly, either way: ASCII, the same bytes in GBK and in UTF-8 (the screens'
// blanks, tabs and rules), is copied as it is; any other character is what `convert_one` writes of the
// bytes it begins with, straight into the output while there is room for the longest form.
template <typename ConvertOne>
regular_conversion convert_regular(const char* in, std::size_t size, char* out, std::size_t room, ConvertOne convert_one) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < size) {
        if (bytes[at] < 0x80) {
            // ASCII is copied as it is, byte by byte: between two Chinese characters it comes in runs
            // too short to be worth a call.
            if (written == room) return {at, written, true};
            out[written++] = static_cast<char>(bytes[at++]);
            continue;
        }
        char spare[longest_form];
        bool roomy = room - written >= longest_form;
        regular_character character = convert_one(bytes + at, size - at, roomy ? out + written : spare);
        if (character.width == 0) break;
        if (!roomy) {
            if (room - written < character.length) return {at, written, true};
            std::memcpy(out + written, spare, character.length);
        }
        written += character.length;
        at += character.width;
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
