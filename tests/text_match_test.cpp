// How a typed text finds a GBK text it does not begin: by a part that starts on one of its characters, or
// by Latin letters for the initials of its Chinese characters; and the table of initials at its edges.
#include "text/pinyin_initials.h"
#include "text/text_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::uint32_t letters(const char* them) {
    std::uint32_t bits = 0;
    for (; *them != '\0'; ++them) bits |= 1u << (*them - 'a');
    return bits;
}

TEST(TextMatch, APartStartsOnACharacterNotOnATrailByte) {
    struct {
        const char* name;
        std::string text, part;
        bool contained;
    } cases[] = {
        {"the middle", "红楼梦", "楼", true},
        {"the end", "红楼梦", "楼梦", true},
        {"the beginning", "红楼梦", "红", true},
        {"the whole", "红楼梦", "红楼梦", true},
        {"longer than the text", "红楼", "红楼梦", false},
        {"not there", "红楼梦", "西", false},
        // 乤 is 81 61: its trail byte is the letter a.
        {"a letter that is a trail byte", "乤", "a", false},
        {"a letter after it", "乤a", "a", true},
        // 红 BA EC, 楼 C2 A5: EC C2 is a character of its own when read from the wrong byte.
        {"bytes across two characters", "红楼", "\xEC\xC2", false},
        {"nothing typed", "红楼梦", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(text_contains(c.text, c.part), c.contained) << c.name;
}

TEST(TextMatch, LettersAreTheInitialsOfCharactersOneAfterTheOther) {
    struct {
        const char* name;
        std::string text, typed;
        bool matched;
    } cases[] = {
        {"all of them", "红楼梦", "hlm", true},
        {"a part of them", "红楼梦", "lm", true},
        {"one", "西游记", "y", true},
        {"out of order", "红楼梦", "hml", false},
        {"not one after the other", "红楼梦", "hm", false},
        {"more letters than characters", "红楼梦", "hlmx", false},
        {"case aside", "西游记", "XyJ", true},
        {"zh, ch and sh by their first letter", "长城", "cc", true},
        {"several readings: 长 chang or zhang", "长城", "zc", true},
        {"several readings: 行 xing or hang", "银行", "yh", true},
        {"several readings: 行 xing or hang", "银行", "yx", true},
        {"a reading it does not have", "银行", "yz", false},
        {"letters of the text themselves", "C语言", "cyy", true},
        {"letters of the text, case aside", "Java编程", "javabc", true},
        {"digits of the text", "三体2", "st2", true},
        {"a digit is no initial", "三体", "s2", false},
        {"full-width letters and digits", "ＡＢ１２", "ab12", true},
        {"punctuation passed over", "哈利·波特", "hlbt", true},
        {"ASCII punctuation passed over", "C++入门", "crm", true},
        {"something else typed", "红楼梦", "h-m", false},
        {"Chinese typed", "红楼梦", "楼m", false},
        {"nothing typed", "红楼梦", "", false},
        // 乤 is 81 61: the trail byte is no letter a of the text.
        {"a trail byte is no letter", "乤", "a", false},
        {"a lead byte cut off at the end", "红\xBA", "h", true},
        {"a lead byte cut off, no initial", "\xBA", "h", false},
    };
    for (const auto& c : cases) EXPECT_EQ(initials_match(c.text, c.typed), c.matched) << c.name << ": " << c.typed;
}

TEST(TextMatch, EitherAPartOrTheInitials) {
    EXPECT_TRUE(text_matches("红楼梦", "楼梦"));
    EXPECT_TRUE(text_matches("红楼梦", "hlm"));
    EXPECT_TRUE(text_matches("a-b", "-"));  // a part need not be letters
    EXPECT_FALSE(text_matches("红楼梦", "西"));
}

TEST(PinyinInitials, EveryCodeOfGbkHasItsEntryUpToTheEdges) {
    struct {
        const char* name;
        unsigned char lead, trail;
        std::uint32_t initials;
    } cases[] = {
        {"the first code, 丂 kao qiao yu", 0x81, 0x40, letters("kqy")},
        {"before 0x7F, 乤 xia", 0x81, 0x61, letters("x")},
        {"啊 a or e, first of GB2312's characters", 0xB0, 0xA1, letters("ae")},
        {"红", 0xBA, 0xEC, letters("gh")},
        {"座, last of GB2312's first level", 0xD7, 0xF9, letters("z")},
        {"齄, last of GB2312", 0xF7, 0xFE, letters("z")},
        {"an ideographic space", 0xA1, 0xA1, 0},
        {"a full-width letter is no Chinese character", 0xA3, 0xC1, 0},
        {"the last code", 0xFE, 0xFE, 0},
        {"0x7F is no trail byte", 0xB0, 0x7F, 0},
        {"0x80 is no lead byte", 0x80, 0xA1, 0},
        {"0xFF is no lead byte", 0xFF, 0xA1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(initials_of(c.lead, c.trail), c.initials) << c.name;
}

TEST(PinyinInitials, EachTrailByteHasItsOwnEntry) {
    // 0x7E and 0x80 sit either side of the gap at 0x7F.
    EXPECT_EQ(gbk_code_index(0x81, 0x7E) + 1, gbk_code_index(0x81, 0x80));
    EXPECT_EQ(gbk_code_index(0x81, 0xFE) + 1, gbk_code_index(0x82, 0x40));
    EXPECT_EQ(gbk_code_index(0xFE, 0xFE) + 1, static_cast<int>(pinyin_initials.size()));
}

}  // namespace
