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

}  // namespace

std::uint16_t gbk_form_of(char32_t character) {
    if (character < 0x80 || character > 0xFFFF) return 0;
    if (!gbk_forms_made) make_gbk_forms();
    return gbk_forms[character];
}

regular_conversion gbk_to_utf8_regular(const char* in, std::size_t size, char* out, std::size_t room) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < size) {
        unsigned char lead = bytes[at];
        if (lead < 0x80) {
            // ASCII is copied as it is, byte by byte: between two Chinese characters it comes in runs
            // too short to be worth a call.
            if (written == room) return {at, written, true};
            out[written++] = static_cast<char>(lead);
            ++at;
            continue;
        }
        char32_t character = 0;
        std::size_t width = 1;
        if (lead >= gbk_first_lead && lead < gbk_first_lead + gbk_leads && at + 1 < size) {
            character = gbk_pair_character(lead, bytes[at + 1]);
            width = 2;
        } else {
            character = gbk_single_characters[lead - 0x80];
        }
        if (character == 0) break;
        std::size_t length = character < 0x800 ? 2 : 3;
        if (room - written < length) return {at, written, true};
        if (length == 2) {
            out[written++] = static_cast<char>(0xC0 | character >> 6);
        } else {
            out[written++] = static_cast<char>(0xE0 | character >> 12);
            out[written++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
        }
        out[written++] = static_cast<char>(0x80 | (character & 0x3F));
        at += width;
    }
    return {at, written, false};
}

regular_conversion utf8_to_gbk_regular(const char* in, std::size_t size, char* out, std::size_t room) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < size) {
        unsigned char lead = bytes[at];
        if (lead < 0x80) {
            if (written == room) return {at, written, true};
            out[written++] = static_cast<char>(lead);
            ++at;
            continue;
        }
        // Only well-formed two- and three-byte sequences (no overlong form, no surrogate) are regular.
        char32_t character;
        std::size_t width;
        if (lead >= 0xC2 && lead <= 0xDF && at + 1 < size && is_utf8_continuation(bytes[at + 1])) {
            character = static_cast<char32_t>(lead & 0x1F) << 6 | (bytes[at + 1] & 0x3F);
            width = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && at + 2 < size && is_utf8_continuation(bytes[at + 1]) &&
                   is_utf8_continuation(bytes[at + 2])) {
            character = static_cast<char32_t>(lead & 0x0F) << 12 | static_cast<char32_t>(bytes[at + 1] & 0x3F) << 6 |
                        (bytes[at + 2] & 0x3F);
            if (character < 0x800 || (character >= 0xD800 && character <= 0xDFFF)) break;
            width = 3;
        } else {
            break;
        }
        std::uint16_t form = gbk_form_of(character);
        if (form == 0) break;
        std::size_t length = form < 0x100 ? 1 : 2;
        if (room - written < length) return {at, written, true};
        if (length == 2) out[written++] = static_cast<char>(form >> 8);
        out[written++] = static_cast<char>(form & 0xFF);
        at += width;
    }
    return {at, written, false};
}
