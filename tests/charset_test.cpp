// GBK to the UTF-8 terminal and typed UTF-8 back to GBK.
#include "text/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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
    int held = -1;
    std::string stored;
    for (;;) {
        std::string piece(capacity, '\0');
        std::size_t got = read_utf8_line_piece(
            piece.data(), capacity,
            [&] {
                if (held >= 0) return std::exchange(held, -1);
                return at < typed.size() ? static_cast<int>(static_cast<unsigned char>(typed[at++])) : -1;
            },
            [&](int byte) { held = byte; });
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
    int held = -1;
    auto next = [&] {
        if (held >= 0) return std::exchange(held, -1);
        return at < typed.size() ? static_cast<int>(static_cast<unsigned char>(typed[at++])) : -1;
    };
    std::vector<std::string> keys;
    for (int lead = next(); lead >= 0; lead = next()) {
        char codes[4];
        std::size_t size = read_utf8_key(static_cast<unsigned char>(lead), next, [&](int byte) { held = byte; }, codes);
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
