// GBK to the UTF-8 terminal and typed UTF-8 back to GBK.
#include "text/charset.h"
#include "text/typed_text.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

std::string shown;
void collect(const char* bytes, std::size_t size) { shown.append(bytes, size); }

std::string to_utf8_in_pieces(std::initializer_list<std::string> pieces) {
    shown.clear();
    for (const std::string& piece : pieces) gbk_to_utf8(piece.data(), piece.size(), collect);
    return shown;
}

std::string to_gbk(const std::string& typed) {
    std::string out(typed.size(), '\0');
    out.resize(utf8_to_gbk(typed.data(), typed.size(), out.data(), out.size()));
    return out;
}

const std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class Charset : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(open_utf8_conversion()); }
};

TEST_F(Charset, GbkTextArrivesAsUtf8) {
    EXPECT_EQ(to_utf8_in_pieces({"书名:abc\n"}), utf8(u8"书名:abc\n"));
    EXPECT_EQ(to_utf8_in_pieces({"\033[H\f\t"}), "\033[H\f\t");  // control bytes pass as they are
}

TEST_F(Charset, ACharacterSplitBetweenTwoWritesIsShownWhole) {
    std::string gbk = "图书";
    EXPECT_EQ(to_utf8_in_pieces({gbk.substr(0, 1), gbk.substr(1, 2), gbk.substr(3)}), utf8(u8"图书"));
}

TEST_F(Charset, BytesThatAreNoGbkBecomeAQuestionMarkAndSpareTheirNeighbours) {
    EXPECT_EQ(to_utf8_in_pieces({std::string("a\x81\nb")}), "a?\nb");
    EXPECT_EQ(to_utf8_in_pieces({std::string("a\x81"), std::string("\nb")}), "a?\nb");
    EXPECT_EQ(to_utf8_in_pieces({std::string("\xFF") + "x"}), "?x");
}

TEST_F(Charset, TypedUtf8IsStoredAsGbk) {
    struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {utf8(u8"三国演义\n"), "三国演义\n"},
        {"plain ascii", "plain ascii"},
        {utf8(u8"a😀b"), "a?b"},          // no GBK form
        {std::string("a\xC3(b"), "a?(b"},  // a broken sequence
        {std::string("ab\xE4\xB8"), "ab??"},  // cut off at the end: a '?' for each byte, as when broken
    };
    for (const auto& c : cases) EXPECT_EQ(to_gbk(c.typed), c.stored) << c.typed;
}

// --- the edges of the conversion buffers ---------------------------------------------------------------------

// GBK text whose UTF-8 form is exactly `size` bytes: Chinese characters (three bytes each) behind letters.
std::string gbk_of_utf8_size(std::size_t size) { return std::string(size % 3, 'a') + [&] {
        std::string run;
        for (std::size_t k = 0; k < size / 3; ++k) run += "中";
        return run;
    }(); }

std::string utf8_of_gbk_filler(std::size_t size) {
    std::string run(size % 3, 'a');
    for (std::size_t k = 0; k < size / 3; ++k) run += utf8(u8"中");
    return run;
}

// Where two long texts part, shortly, or "none".
std::string first_difference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    if (at == got.size() && at == expected.size()) return "none";
    return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + "/" +
           std::to_string(expected.size()) + ": [" + got.substr(at, 12) + "] instead of [" + expected.substr(at, 12) + "]";
}

TEST_F(Charset, EveryByteAtTheEdgeOfTheOutputBufferComesOutWhole) {
    // The UTF-8 goes out in runs of 4096 bytes: what follows `before` bytes of output is converted just at,
    // or just around, that edge.
    struct {
        std::string tail;
        std::string shown;
    } tails[] = {
        {"\xFF" "x", "?x"},                               // a byte that is no GBK at all
        {std::string(5000, '\xFF') + "x", std::string(5000, '?') + "x"},  // bad bytes all across the edge
        {"\x81" "\n", "?\n"},                            // a lead byte without its trail
        {"\xA2\xA0" "b", "?b"},                           // a pair with no character
        {"书" "\xFF", utf8(u8"书") + "?"},                 // a character that does not fit, then a bad byte
        {"\x81", "?"},                                    // a lead byte at the very end, then the line end
    };
    for (std::size_t before : {4093u, 4094u, 4095u, 4096u, 4097u, 8191u, 8192u}) {
        for (const auto& t : tails) {
            std::string gbk = gbk_of_utf8_size(before) + t.tail;
            EXPECT_EQ(first_difference(to_utf8_in_pieces({gbk, "\n"}), utf8_of_gbk_filler(before) + t.shown + "\n"),
                      "none")
                << "after " << before << " bytes: " << t.shown.substr(0, 8);
        }
    }
}

TEST_F(Charset, TextCutAnywhereShowsAsItWouldWhole) {
    std::string gbk = gbk_of_utf8_size(4095) + "\xFF" "图\x81" "a\xA2\xA0" "书\x81";
    std::string whole = to_utf8_in_pieces({gbk, "\n"});
    for (std::size_t cut = 4090; cut <= gbk.size(); ++cut)
        EXPECT_EQ(first_difference(to_utf8_in_pieces({gbk.substr(0, cut), gbk.substr(cut), "\n"}), whole), "none")
            << "cut at " << cut;
}

TEST_F(Charset, TypedTextNeverGoesPastItsRoom) {
    // Bytes behind the room are marked: the conversion must leave them as they are.
    struct {
        std::string typed;
        std::size_t room;
        std::string stored;
    } cases[] = {
        {utf8(u8"中文"), 6, "中文"},
        {utf8(u8"中文"), 3, "中"},           // the second character does not fit
        {utf8(u8"中文"), 2, "中"},
        {utf8(u8"中文"), 1, ""},
        {"ab\xFF\xFF", 2, "ab"},            // bad bytes behind a full buffer write nothing
        {"ab\xFF\xFF", 3, "ab?"},
        {"ab\xE4\xB8", 3, "ab?"},           // a character cut off by the end, and by the room
        {utf8(u8"a😀"), 1, "a"},
        {utf8(u8"a😀"), 2, "a?"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        std::string out(c.room + 8, '#');
        std::size_t written = utf8_to_gbk(c.typed.data(), c.typed.size(), out.data(), c.room);
        EXPECT_EQ(out.substr(0, written), c.stored) << c.typed << " into " << c.room;
        EXPECT_EQ(out.substr(written), std::string(c.room + 8 - written, '#')) << c.typed << " into " << c.room;
    }
}

// Typed UTF-8 read in pieces of a line, the way the terminal layer reads it.
std::string typed_in_pieces(const std::string& typed, std::size_t capacity) {
    std::size_t at = 0;
    held_back_byte held;
    std::string stored;
    for (;;) {
        std::string piece(capacity, '\0');
        std::size_t got = read_utf8_line_piece(
            piece.data(), capacity,
            [&] { return at < typed.size() ? static_cast<int>(static_cast<unsigned char>(typed[at++])) : -1; }, held);
        if (got == 0) return stored;
        stored.append(piece, 0, got);
    }
}

TEST_F(Charset, PiecesOfATypedLineEndOnWholeCharacters) {
    std::string typed[] = {
        utf8(u8"三国演义 a中文b 😀 é"),
        std::string(9, '\xC3') + "\xA9" "x",   // leads that each break the one before, the last one whole
        "ab\xE4\xB8" "\xF0\x9F\x98\x80" "c",   // a broken character, then a whole one that gives '?'
        "\x80\xBF" "a" "\xE4\xB8\xAD",          // continuation bytes with nothing to continue
    };
    for (const std::string& text : typed) {
        std::string whole = to_gbk(text);
        for (std::size_t capacity = 4; capacity <= 9; ++capacity)
            EXPECT_EQ(typed_in_pieces(text, capacity), whole) << text << " in pieces of " << capacity;
    }
}

// Key presses typed in UTF-8, the way a key read takes them: the GBK codes of each, '?' for a broken one.
std::vector<std::string> keys_typed(const std::string& typed) {
    std::size_t at = 0;
    held_back_byte held;
    auto next = [&] { return at < typed.size() ? static_cast<int>(static_cast<unsigned char>(typed[at++])) : -1; };
    std::vector<std::string> keys;
    for (int lead = held.next(next); lead >= 0; lead = held.next(next)) {
        char codes[4];
        std::size_t size = read_utf8_key(static_cast<unsigned char>(lead), next, held, codes);
        keys.emplace_back(codes, size);
    }
    return keys;
}

TEST_F(Charset, AKeyBrokenOffLeavesTheKeysAfterIt) {
    using keys = std::vector<std::string>;
    EXPECT_EQ(keys_typed("\xE4" "1"), (keys{"?", "1"}));                 // a lead byte alone, then a menu key
    EXPECT_EQ(keys_typed("\xE4\xB8" "8"), (keys{"??", "8"}));            // broken after its second byte
    EXPECT_EQ(keys_typed("\xC3\xE4\xB8\xAD"), (keys{"?", to_gbk("\xE4\xB8\xAD")}));  // then a whole one
    EXPECT_EQ(keys_typed(utf8(u8"中") + "a"), (keys{to_gbk(utf8(u8"中")), "a"}));
}

TEST(Utf8Lead, TellsHowManyBytesFollow) {
    EXPECT_EQ(utf8_continuations('a'), 0);
    EXPECT_EQ(utf8_continuations(0xC3), 1);
    EXPECT_EQ(utf8_continuations(0xE4), 2);
    EXPECT_EQ(utf8_continuations(0xF0), 3);
    EXPECT_EQ(utf8_continuations(0x80), -1);
    EXPECT_EQ(utf8_continuations(0xFF), -1);
}

// The strict rule at its edges: what a file's reader takes as one character, and what it calls no UTF-8.
TEST(WellFormedUtf8, TakesWholeCharactersOnly) {
    struct {
        std::string bytes;
        std::size_t size;
    } cases[] = {
        {"a", 1},
        {std::string(1, '\0'), 1},
        {"\xC3\xA9x", 2},                                 // é, then more text
        {"\xE4\xB8\xAD", 3},                              // 中
        {"\xF0\x9F\x98\x80", 4},                          // 😀
        {"", 0},
        {"\x80", 0},                                     // a continuation byte alone
        {"\xBF\x80", 0},
        {"\xC0\xAF", 0},                                 // overlong forms
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xE0\xA0\x80", 3},                              // U+0800, the first of three bytes
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF0\x90\x80\x80", 4},                          // U+10000, the first of four
        {"\xED\x9F\xBF", 3},                              // U+D7FF, just below the surrogates
        {"\xED\xA0\x80", 0},                              // surrogates
        {"\xED\xBF\xBF", 0},
        {"\xEE\x80\x80", 3},                              // U+E000, just above them
        {"\xF4\x8F\xBF\xBF", 4},                          // U+10FFFF, the last character
        {"\xF4\x90\x80\x80", 0},                          // past it
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xE4\xB8", 0},                                 // cut short by the end
        {"\xF0\x9F\x98", 0},
        {"\xC3", 0},
        {"\xE4" "a\xAD", 0},                             // broken at its second byte
        {"\xE4\xB8" "a", 0},                             // and at its third
        {"\xF0\x9F\x98" "a", 0},                         // and at its fourth
    };
    for (const auto& c : cases) EXPECT_EQ(well_formed_utf8_size(c.bytes), c.size) << testing::PrintToString(c.bytes);
    // The text ends where its view ends, whatever the bytes behind it.
    const char zhong[] = "\xE4\xB8\xAD";
    for (std::size_t cut : {0u, 1u, 2u}) EXPECT_EQ(well_formed_utf8_size(std::string_view(zhong, cut)), 0u) << cut;
}

// The strict rule against iconv's UTF-8 for every lead byte and every second byte, continuation bytes
// behind them: the bytes of the first character iconv converts, or 0 when it converts none.
TEST(WellFormedUtf8, EveryLeadAndSecondByteAsIconvReadsThem) {
    iconv_t cd = ::iconv_open("UTF-32LE", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int differences = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int second = 0; second < 256; ++second) {
            char bytes[4] = {static_cast<char>(lead), static_cast<char>(second), '\xA0', '\xA0'};
            char* in = bytes;
            std::size_t in_left = sizeof bytes;
            char one[4];  // room for one character only
            char* out = one;
            std::size_t out_left = sizeof one;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ::iconv(cd, &in, &in_left, &out, &out_left);
            std::size_t by_iconv = sizeof bytes - in_left;
            std::size_t size = well_formed_utf8_size(std::string_view(bytes, sizeof bytes));
        if (size != by_iconv && ++differences <= 8) {
                ADD_FAILURE() << std::hex << "lead " << lead << " second " << second << ": " << size << " bytes, iconv "
                              << by_iconv;
            }
        }
    }
    ::iconv_close(cd);
    EXPECT_EQ(differences, 0);
}

// One typed character taken byte by byte, and what a reader reads next: `bytes` typed, the character's
// bytes taken, whether whole, and the byte held back for the next read (-1 for none).
TEST(TypedCharacter, TakesWhatTheLeadPromisesAndHoldsBackTheByteThatBreaksIt) {
    struct {
        bool utf8;
        std::string typed;
        std::string taken;
        bool whole;
        int held;
        int next;  // what the reader reads after the held byte, if any
    } cases[] = {
        {true, "\xE4\xB8\xAD" "a", "\xE4\xB8\xAD", true, -1, 'a'},
        {true, "\xC3\xA9", "\xC3\xA9", true, -1, -1},
        {true, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true, -1, -1},
        {true, "\xE4" "1", "\xE4", false, '1', -1},             // a lead byte, then a menu key
        {true, "\xE4\xB8" "8x", "\xE4\xB8", false, '8', 'x'},    // broken at its third byte
        {true, "\xE4\xE4\xB8\xAD", "\xE4", false, 0xE4, 0xB8},  // a lead byte breaks the one before
        {true, "\xE4\xB8", "\xE4\xB8", false, -1, -1},           // cut off by the end
        {true, "\x80" "a", "\x80", false, -1, 'a'},              // no lead byte: nothing read behind it
        {true, "\xFF" "a", "\xFF", false, -1, 'a'},
        {true, "\xE0\x80\x80", "\xE0\x80\x80", true, -1, -1},   // lenient: an overlong form comes whole
        {false, "\xBA\xEC" "a", "\xBA\xEC", true, -1, 'a'},      // 红 in GBK
        {false, "\x81\x40", "\x81\x40", true, -1, -1},          // the first trail byte
        {false, "\xFE\xFE", "\xFE\xFE", true, -1, -1},          // the last lead and trail bytes
        {false, "\xBA\x7F", "\xBA", false, 0x7F, -1},           // DEL is no trail byte
        {false, "\xBA\x3F", "\xBA", false, '?', -1},            // nor is the byte below the first
        {false, "\xBA\xFF", "\xBA", false, 0xFF, -1},
        {false, "\xBA\r", "\xBA", false, '\r', -1},              // a lead byte, then Enter
        {false, "\x81\x30\x81\x30" "x", "\x81\x30\x81\x30", true, -1, 'x'},  // four bytes of GB18030
        {false, "\x81\x39\xFE\x39", "\x81\x39\xFE\x39", true, -1, -1},
        {false, "\x81\x30\x81", "\x81\x30\x81", false, -1, -1},  // cut off
        {false, "\x80" "a", "\x80", false, -1, 'a'},             // no lead byte
        {false, "\xFF" "a", "\xFF", false, -1, 'a'},
    };
    for (const auto& c : cases) {
        std::size_t at = 1;
        auto read = [&] { return at < c.typed.size() ? static_cast<int>(static_cast<unsigned char>(c.typed[at++])) : -1; };
        held_back_byte held;
        typed_character_bytes typed = take_typed_character(c.utf8, static_cast<unsigned char>(c.typed[0]), read, held);
        std::string what = (c.utf8 ? "UTF-8 " : "GBK ") + testing::PrintToString(c.typed);
        EXPECT_EQ(std::string(typed.bytes, typed.size), c.taken) << what;
        EXPECT_EQ(typed.whole, c.whole) << what;
        EXPECT_EQ(held.next(read), c.held >= 0 ? c.held : c.next) << what;
        if (c.held >= 0) {
            EXPECT_EQ(held.next(read), c.next) << what;
        }
    }
}

// The byte rules every reader and writer shares, at the edges of their ranges.
TEST(ByteRules, ControlBytesAndUtf8Continuations) {
    struct edge {
        int byte;
        bool control;
        bool continuation;
    };
    constexpr edge edges[] = {
        {0x00, true, false},  {0x1B, true, false},  {0x1F, true, false},  {0x20, false, false},
        {0x7E, false, false}, {0x7F, true, false},  {0x80, false, true},  {0xBF, false, true},
        {0xC0, false, false}, {0xE4, false, false}, {0xFF, false, false},
    };
    for (const edge& e : edges) {
        EXPECT_EQ(is_control_byte(e.byte), e.control) << std::hex << e.byte;
        EXPECT_EQ(is_utf8_continuation(static_cast<unsigned char>(e.byte)), e.continuation) << std::hex << e.byte;
    }
    EXPECT_FALSE(is_control_byte(-1)) << "the end of input is no byte";
}

}  // namespace
