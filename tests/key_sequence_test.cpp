/*
 * Checks the two steps that turn a terminal key into console codes: cutting one escape sequence
 * out of the bytes after Esc, and translating a sequence into one or two codes. The translation
 * tests pass finished strings without the Esc. The reader test feeds bytes through a callback and
 * counts those taken, since a byte too many would be lost to the next read.
 */
#include "console/terminal/key_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Gives the codes as decimal text, so that a case compares one string: "27" for one code, "224,72"
// for two. Any size but 1 is read as two.
std::string decoded(std::string_view sequence) {
    unsigned char codes[2];
    int size = decode_key_sequence(sequence, codes);
    return size == 1 ? std::to_string(codes[0]) : std::to_string(codes[0]) + "," + std::to_string(codes[1]);
}

// Different forms of a key must agree: "[H", "OH" and "[1~" all give 224,71, and "[1;5C" with its
// modifier gives the same 224,77 as "[C".
TEST(KeySequence, TerminalKeysGiveTheConsolesTwoCodes) {
    struct {
        const char* sequence;
        const char* codes;
    } cases[] = {
        {"[A", "224,72"},  {"[B", "224,80"},   {"[C", "224,77"},   {"[D", "224,75"},   {"OA", "224,72"},
        {"[H", "224,71"},  {"[F", "224,79"},   {"[1~", "224,71"},  {"[4~", "224,79"},  {"OH", "224,71"},
        {"[2~", "224,82"}, {"[3~", "224,83"},  {"[5~", "224,73"},  {"[6~", "224,81"},  {"OP", "0,59"},
        {"OQ", "0,60"},    {"OR", "0,61"},     {"OS", "0,62"},     {"[15~", "0,63"},   {"[17~", "0,64"},
        {"[21~", "0,68"},  {"[23~", "224,133"}, {"[24~", "224,134"}, {"[1;5C", "224,77"}, {"[3;2~", "224,83"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.sequence), c.codes) << c.sequence;
}

TEST(KeySequence, LoneEscAndUnknownSequencesAreEsc) {
    for (const char* sequence : {"", "[", "[99~", "[Z", "Ox", "[12345678901~", "x"}) EXPECT_EQ(decoded(sequence), "27") << sequence;
}

// What one reader makes of the bytes after Esc: the kind, where it ends, and the answers it knows.
TEST(KeySequence, OneReaderTakesEachKindToItsEnd) {
    struct {
        std::string bytes;     // what the terminal sends after Esc
        escape_sequence::kind_t kind;
        std::string taken;     // what the reader takes; the rest stays for the next read
        bool whole;
        bool attributes;
        bool background;
    } cases[] = {
        {"", escape_sequence::nothing, "", false, false, false},
        {"[A", escape_sequence::control, "[A", true, false, false},
        {"[1;5Cx", escape_sequence::control, "[1;5C", true, false, false},
        {"[12", escape_sequence::control, "[12", false, false, false},
        {"OPx", escape_sequence::single_shift, "OP", true, false, false},
        {"xy", escape_sequence::other, "x", true, false, false},
        {"[?62;22cA", escape_sequence::control, "[?62;22c", true, true, false},
        {"[62c", escape_sequence::control, "[62c", true, false, false},
        {"]11;rgb:0000/0000/0000\aA", escape_sequence::command, "]11;rgb:0000/0000/0000\a", true, false, true},
        {"]11;rgb:0/0/0\x1b\\A", escape_sequence::command, "]11;rgb:0/0/0\x1b\\", true, false, true},
        {"]11;\a", escape_sequence::command, "]11;\a", true, false, true},
        {"]10;rgb:f/f/f\a", escape_sequence::command, "]10;rgb:f/f/f\a", true, false, false},
        {"]11;rgb:0/0/0", escape_sequence::command, "]11;rgb:0/0/0", false, false, false},
        {"]\\x\a", escape_sequence::command, "]\\x\a", true, false, false},
    };
    for (const auto& c : cases) {
        std::size_t at = 0;
        // The cast keeps bytes of 0x80 and above from turning negative and being mistaken for the
        // -1 that ends the input.
        escape_sequence read = read_escape_sequence([&] { return at < c.bytes.size() ? static_cast<unsigned char>(c.bytes[at++]) : -1; });
        EXPECT_EQ(read.kind, c.kind) << c.bytes;
        EXPECT_EQ(std::string(read.text()), c.taken) << c.bytes;
        // A whole sequence takes exactly its own bytes: of "[1;5Cx" five are read and x stays. An
        // unfinished one may cost one more read, capped at the input's length: "[12" gives min(3 +
        // 1, 3) = 3.
        EXPECT_EQ(at, std::min(c.taken.size() + (read.whole ? 0 : 1), c.bytes.size())) << c.bytes;
        EXPECT_EQ(read.whole, c.whole) << c.bytes;
        EXPECT_EQ(read.is_device_attributes(), c.attributes) << c.bytes;
        EXPECT_EQ(read.is_background_answer(), c.background) << c.bytes;
    }
}

}  // namespace
