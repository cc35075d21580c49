// GBK to the UTF-8 terminal and typed UTF-8 back to GBK.
#include "console/charset_posix.h"

#include <gtest/gtest.h>

#include <string>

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
    out.resize(utf8_to_gbk(typed.data(), typed.size(), out.data()));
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
        {std::string("ab\xE4\xB8"), "ab?"},  // cut off at the end
    };
    for (const auto& c : cases) EXPECT_EQ(to_gbk(c.typed), c.stored) << c.typed;
}

TEST(Utf8Lead, TellsHowManyBytesFollow) {
    EXPECT_EQ(utf8_continuations('a'), 0);
    EXPECT_EQ(utf8_continuations(0xC3), 1);
    EXPECT_EQ(utf8_continuations(0xE4), 2);
    EXPECT_EQ(utf8_continuations(0xF0), 3);
    EXPECT_EQ(utf8_continuations(0x80), -1);
    EXPECT_EQ(utf8_continuations(0xFF), -1);
}

}  // namespace
