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

// ASCII is the same bytes in GBK and in UTF-8 (the screens' blanks, tabs and rules): the run of it that
// `in` begins with, copied as it is, as much of it as the room takes. Its length.
std::size_t copy_ascii_run(const unsigned char* in, std::size_t size, char* out, std::size_t room) {
    std::size_t end = size < room ? size : room;
    std::size_t run = 0;
    while (run < end && in[run] < 0x80) ++run;
    std::memcpy(out, in, run);
    return run;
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
            std::size_t run = copy_ascii_run(bytes + at, size - at, out + written, room - written);
            if (run == 0) return {at, written, true};
            at += run;
            written += run;
            continue;
        }
        char32_t character = 0;
        std::size_t width = 1;
        if (is_gbk_lead(lead) && at + 1 < size) {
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
            std::size_t run = copy_ascii_run(bytes + at, size - at, out + written, room - written);
            if (run == 0) return {at, written, true};
            at += run;
            written += run;
            continue;
        }
        // Only well-formed two- and three-byte characters are regular: GBK has none past U+FFFF.
        std::size_t width = well_formed_utf8_size(std::string_view(in + at, size - at));
        char32_t character;
        if (width == 2)
            character = static_cast<char32_t>(lead & 0x1F) << 6 | (bytes[at + 1] & 0x3F);
        else if (width == 3)
            character = static_cast<char32_t>(lead & 0x0F) << 12 | static_cast<char32_t>(bytes[at + 1] & 0x3F) << 6 |
                        (bytes[at + 2] & 0x3F);
        else
            break;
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
