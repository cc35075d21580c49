#include "console/terminal/key_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string decoded(std::string_view sequence) {
    unsigned char codes[2];
    int size = decode_key_sequence(sequence, codes);
    return size == 1 ? std::to_string(codes[0]) : std::to_string(codes[0]) + "," + std::to_string(codes[1]);
}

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

}  // namespace
