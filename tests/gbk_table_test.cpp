// The GBK table against iconv, whose GBK the catalogue is written in: every single byte and every pair,
// every character of the Basic Multilingual Plane, and whole texts mixing regular characters with bytes
// that are no text, converted strictly into outputs of every size, as iconv converts them in one call.
#include "text/charset.h"
#include "text/gbk_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

struct iconv_result {
    std::string out;
    int error = 0;  // 0, E2BIG, EILSEQ or EINVAL
};

iconv_result by_iconv(const char* to, const char* from, const std::string& text, std::size_t room) {
    iconv_t cd = ::iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::vector<char> out(room + 1);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* target = out.data();
    std::size_t target_left = room;
    iconv_result result;
    if (::iconv(cd, &in, &in_left, &target, &target_left) == static_cast<std::size_t>(-1)) result.error = errno;
    ::iconv_close(cd);
    result.out.assign(out.data(), room - target_left);
    return result;
}

char32_t utf32_character(const std::string& bytes) {
    char32_t code = 0;
    for (int k = 3; k >= 0; --k) code = code << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]);
    return code;
}

// The byte rules of GBK at the edges of their ranges: which bytes lead, which follow a lead byte, and
// which, behind a lead byte, begin a four-byte character of GB18030 instead.
TEST(GbkBytes, LeadTrailAndFourByteSecondAtTheirEdges) {
    struct edge {
        int byte;
        bool lead;
        bool trail;
        bool four_byte_second;
    };
    constexpr edge edges[] = {
        {0x00, false, false, false}, {0x2F, false, false, false}, {0x30, false, false, true},
        {0x39, false, false, true},  {0x3A, false, false, false}, {0x3F, false, false, false},
        {0x40, false, true, false},  {0x7E, false, true, false},  {0x7F, false, false, false},
        {0x80, false, true, false},  {0x81, true, true, false},   {0xA1, true, true, false},
        {0xFE, true, true, false},   {0xFF, false, false, false}, {-1, false, false, false},
    };
    for (const edge& e : edges) {
        EXPECT_EQ(is_gbk_lead(e.byte), e.lead) << std::hex << e.byte;
        EXPECT_EQ(is_gbk_trail(e.byte), e.trail) << std::hex << e.byte;
        EXPECT_EQ(begins_gb18030_four_bytes(e.byte), e.four_byte_second) << std::hex << e.byte;
    }
}

// The rules against iconv: a pair iconv reads as one character has a lead and a trail byte by the rules.
TEST(GbkBytes, EveryPairIconvReadsIsALeadAndATrail) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            iconv_result result = by_iconv("UTF-32LE", "GBK", pair, 8);
            if (result.error == 0 && result.out.size() == 4) {
                EXPECT_TRUE(is_gbk_lead(lead) && is_gbk_trail(trail)) << std::hex << lead << " " << trail;
            }
        }
    }
}

TEST(GbkTable, EveryByteAndPairIsTheCharacterIconvMakesOfIt) {
    int pairs = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        iconv_result single = by_iconv("UTF-32LE", "GBK", std::string(1, static_cast<char>(lead)), 8);
        char32_t expected = single.error == 0 ? utf32_character(single.out) : 0;
        ASSERT_EQ(gbk_single_characters[lead - 0x80], static_cast<std::uint32_t>(expected)) << std::hex << lead;
        for (int trail = 0; trail <= 0xFF; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            iconv_result whole = by_iconv("UTF-32LE", "GBK", pair, 8);
            bool one_character = whole.error == 0 && whole.out.size() == 4;
            // A pair that is not one character of GBK (two ASCII-led bytes, a lead with a bad trail) is no
            // pair for the table.
            bool is_pair = one_character && lead >= 0x81 && lead <= 0xFE && trail >= 0x40;
            char32_t table = gbk_pair_character(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            ASSERT_EQ(static_cast<std::uint32_t>(table), static_cast<std::uint32_t>(is_pair ? utf32_character(whole.out) : 0)) << std::hex << lead << ' ' << trail;
            if (is_pair) ++pairs;
        }
    }
    EXPECT_EQ(pairs, 21791);  // all of GBK's double-byte characters, user-defined ones included
}

TEST(GbkTable, EveryCharacterHasTheFormIconvGivesIt) {
    for (char32_t character = 0x80; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) continue;
        std::string utf32;
        for (int k = 0; k < 4; ++k) utf32 += static_cast<char>(character >> (8 * k) & 0xFF);
        iconv_result form = by_iconv("GBK", "UTF-32LE", utf32, 8);
        std::uint16_t expected = 0;
        if (form.error == 0 && form.out.size() == 1) expected = static_cast<unsigned char>(form.out[0]);
        if (form.error == 0 && form.out.size() == 2)
            expected = static_cast<std::uint16_t>(static_cast<unsigned char>(form.out[0]) << 8 | static_cast<unsigned char>(form.out[1]));
        ASSERT_EQ(gbk_form_of(character), expected) << std::hex << static_cast<std::uint32_t>(character);
    }
    EXPECT_EQ(gbk_form_of(0x10000), 0);
}

// Texts of regular characters among bytes that are no text, cut-off characters and characters the other
// side lacks.
std::string mixed_text(std::mt19937& random, bool gbk) {
    static const char* const gbk_pieces[] = {"A", "\n", "\xBA\xEC", "\xC2\xA5", "\x80", "\xFF", "\x81", "\x81\x30",
                                             "\xA1\xA1", "\xFE\xFE", "\xA2\xA0", "\xD7\xFA", "\xAA\xA1", "\x7F"};
    static const char* const utf8_pieces[] = {"A", "\n", "\xE7\xBA\xA2", "\xE2\x82\xAC", "\xC2\xB7", "\xC3\xA9",
                                              "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x9F\x98\x80",
                                              "\xE4\xB8", "\x80", "\xFF", "\xEA\xB0\x80", "\xEF\xBF\xBD", "\xC2\x80"};
    std::string text;
    std::size_t pieces = random() % 24;  // runs of ASCII longer than a word too
    for (std::size_t k = 0; k < pieces; ++k) {
        // Mostly regular text, as the programs' texts are.
        std::size_t pick = random() % 4 == 0 ? random() % (gbk ? std::size(gbk_pieces) : std::size(utf8_pieces)) : random() % 4;
        text += gbk ? gbk_pieces[pick] : utf8_pieces[pick];
    }
    return text;
}

TEST(GbkTable, WholeTextsConvertAsIconvConvertsThemInOneCall) {
    std::mt19937 random(35);
    for (int round = 0; round < 40000; ++round) {
        bool from_gbk = round % 2 == 0;
        std::string text = mixed_text(random, from_gbk);
        std::size_t room = random() % (3 * text.size() + 2);
        iconv_result expected = by_iconv(from_gbk ? "UTF-8" : "GBK", from_gbk ? "GBK" : "UTF-8", text, room);
        // The text alone in its memory, so that a read past its end is caught (under AddressSanitizer), and a
        // byte past the room that must stay as it is.
        std::vector<char> input(text.begin(), text.end());
        std::string_view in(input.data(), input.size());
        constexpr char untouched = '\x5A';
        std::vector<char> buffer(room + 1, untouched);
        std::span<char> out(buffer.data(), room);
        text_conversion got = from_gbk ? utf8_from_gbk(in, out) : gbk_from_utf8(in, out);
        ASSERT_EQ(std::string(out.data(), got.size), expected.out) << round;
        ASSERT_EQ(buffer[room], untouched) << round << " written past a room of " << room;
        charset_fault fault = expected.error == 0      ? charset_fault::none
                              : expected.error == E2BIG ? charset_fault::no_room
                                                        : charset_fault::invalid_source;
        charset_fault seen = got.fault == charset_fault::unrepresentable ? charset_fault::invalid_source : got.fault;
        ASSERT_EQ(seen, fault) << round << " room " << room;
    }
}

}  // namespace
