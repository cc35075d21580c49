// What Tab completes a text field's line to, and the list a second Tab shows: which of the catalogue's
// texts are candidates, their order, the part they share, and the columns of the list.
#include "console/terminal/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A source over a list of texts, an empty one standing for a deleted book.
std::string_view text_of(const void* context, int k) {
    // The context is the vector itself, so k must lie below the count given to the source; the
    // view points into the vector's own strings.
    return (*static_cast<const std::vector<std::string>*>(context))[static_cast<std::size_t>(k)];
}
// Keeps only the address of `texts`, so the vector has to outlive every call made through the
// source.
completion_source source_of(const std::vector<std::string>& texts) {
    return {text_of, &texts, static_cast<int>(texts.size())};
}

// Copies the matches into strings of their own, so a result can be compared after `found` has been
// filled again.
std::vector<std::string> matches_of(const completion_matches& matches) {
    return {matches.texts, matches.texts + matches.count};
}

// Shared by all the tests below: each search overwrites it, so its fields must be read before the
// next one.
completion_matches found;  // large: out of the stack

// `most` is the field's size in GBK bytes: 21 holds ten Chinese characters and one letter. The
// full result stays in `found`, where a caller can still read `by_part` after the texts are
// returned.
std::vector<std::string> find(const std::vector<std::string>& texts, std::string_view typed, std::size_t most = 21) {
    find_completions(source_of(texts), typed, most, found);
    return matches_of(found);
}

// The expected order is that of plain GBK bytes: 'A' (0x41) comes before 'a' (0x61), and a text
// comes before any longer one it begins. A text must fit whole to be offered: in the last row the
// first text has 21 bytes and stays, while the second has 22 and is left out rather than cut.
TEST(Completion, CandidatesStartWithTheTypedTextSortedByTheirBytesEachOnce) {
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::string typed;
        std::vector<std::string> matches;
    } cases[] = {
        {"a prefix", {"红楼梦", "西游记", "红岩", "红楼梦魇"}, "红", {"红楼梦", "红楼梦魇", "红岩"}},
        {"gbk byte order", {"张爱玲", "吴承恩", "曹雪芹", "罗广斌", "abc", "Abc"}, "", {"Abc", "abc", "曹雪芹", "罗广斌", "吴承恩", "张爱玲"}},
        {"a text before its longer ones", {"abc", "ab", "abd"}, "a", {"ab", "abc", "abd"}},
        {"each once", {"吴承恩", "红岩", "吴承恩", "吴承恩"}, "吴", {"吴承恩"}},
        {"deleted books offer nothing", {"", "西游记", ""}, "", {"西游记"}},
        {"no candidate", {"西游记", "红岩"}, "水", {}},
        {"the whole text typed", {"红岩", "红"}, "红岩", {"红岩"}},
        {"a beginning's case counts; letters then match by initials, case aside", {"Alpha", "al"}, "Al", {"Alpha"}},
        {"a text with a blank", {"曹 雪芹", "曹雪芹"}, "曹", {"曹雪芹"}},
        {"a text with a tab or a control byte", {"ab\tc", "ab\x01" "c", "ab\x7f", "abd"}, "ab", {"abd"}},
        {"no GBK", {"ab\x81", "ab\xff", "ab\xa1\x30", "abc"}, "ab", {"abc"}},
        {"fills the field", {"一二三四五六七八九十a", "一二三四五六七八九十ab"}, "一", {"一二三四五六七八九十a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.texts, c.typed), c.matches) << c.name;
}

TEST(Completion, AShorterFieldTakesOnlyTheTextsItHolds) {
    // With room for three bytes "abc" just fits and the four bytes of "abcd" do not.
    EXPECT_EQ(find({"abcd", "abc", "ab"}, "a", 3), (std::vector<std::string>{"ab", "abc"}));
}

TEST(Completion, NoCandidatePastTheMostASourceMayOffer) {
    // The odd text out sits at index most_completion_candidates + 4, behind the limit. The copies
    // of "x" before it collapse into one match, so a search that read too far would show up as a
    // second match, "xy".
    std::vector<std::string> texts(most_completion_candidates + 5, "x");
    texts.back() = "xy";  // past the most: never read
    EXPECT_EQ(find(texts, "x"), (std::vector<std::string>{"x"}));
    // The search before left a count of 1, so this also checks that an empty source resets the
    // result.
    find_completions(completion_source{}, "", 21, found);
    EXPECT_EQ(found.count, 0);
}

// The extension is what the matches share minus the bytes already typed. For 红楼梦, 红楼梦魇 and 红楼 the
// shared part is 红楼, four bytes; the typed 红 takes two of them, which leaves 楼.
TEST(Completion, TheLineGrowsByWhatEveryMatchSharesInWholeCharacters) {
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::string typed;
        std::string more;
    } cases[] = {
        {"one match: the rest of it", {"红楼梦魇", "西游记"}, "红", "楼梦魇"},
        {"several: their common part", {"红楼梦", "红楼梦魇", "红楼"}, "红", "楼"},
        {"several sharing nothing more", {"红楼梦", "红岩"}, "红", ""},
        {"shared letters", {"abcx", "abcy"}, "", "abc"},
        // 红 is BA EC, 宏 BA EA: the same first byte, two characters.
        {"never half a character", {"红楼", "宏大"}, "", ""},
        {"half shared after a whole one", {"x红", "x宏"}, "", "x"},
        {"none", {"红岩"}, "西", ""},
        {"the whole text typed", {"红岩"}, "红岩", ""},
    };
    for (const auto& c : cases) {
        find_completions(source_of(c.texts), c.typed, 21, found);
        EXPECT_EQ(std::string(common_extension(found, c.typed.size())), c.more) << c.name;
    }
}

// Parts and initials are a second choice, tried when no text begins with what was typed. That is
// why 楼 finds 楼梦 alone although 红楼梦 holds it too, while 楼梦 with no such beginning finds both texts
// around it. The size limit still holds here: the twelve characters of the last row take 24 bytes,
// so that text is dropped although it contains 丙.
TEST(Completion, WithNoTextStartingSoTheTextsHoldingItOrTypedByItsInitials) {
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::string typed;
        std::vector<std::string> matches;
        bool by_part;
    } cases[] = {
        {"a part", {"红楼梦", "西游记", "楼梦"}, "楼", {"楼梦"}, false},
        {"a part when nothing starts so", {"红楼梦", "西游记", "青楼梦"}, "楼梦", {"红楼梦", "青楼梦"}, true},
        {"initials", {"红楼梦", "西游记", "水浒传"}, "hlm", {"红楼梦"}, true},
        {"initials of a part, any case", {"红楼梦", "西游记", "新西游记"}, "XYJ", {"西游记", "新西游记"}, true},
        {"a beginning wins over parts", {"hlm", "红楼梦"}, "hl", {"hlm"}, false},
        {"several readings: 行 is xing and hang", {"银行", "行者", "步行"}, "yh", {"银行"}, true},
        {"each once", {"红楼梦", "红楼梦", ""}, "lm", {"红楼梦"}, true},
        {"no match", {"红楼梦", "西游记"}, "zzz", {}, true},
        {"a part past what the field holds", {"甲乙丙丁戊己庚辛壬癸子丑", "乙丙"}, "丙", {"乙丙"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.texts, c.typed, 21), c.matches) << c.name;
        // With no match there is nothing to tell apart, so the flag in the "no match" row is not
        // compared.
        if (!c.matches.empty()) {
            EXPECT_EQ(found.by_part, c.by_part) << c.name;
        }
    }
}

// A match by part cannot simply be appended to, so the typed text is erased and the shared
// beginning put in its place. This happens only if that beginning would still match: 红楼梦 and 红楼大梦
// share 红楼, which no longer holds the typed 梦, so nothing is erased or added.
TEST(Completion, ATabByAPartPutsInPlaceOfTheLineWhatTheMatchesBeginWith) {
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::string typed;
        // Counted in characters, not bytes: 楼梦 is four GBK bytes but 2 here.
        int erased;
        std::string added;
    } cases[] = {
        {"one match: the whole of it", {"红楼梦", "西游记"}, "楼梦", 2, "红楼梦"},
        {"one match by initials", {"红楼梦", "西游记"}, "hlm", 3, "红楼梦"},
        {"a shared beginning that still holds the part", {"红楼梦", "红楼梦魇"}, "楼梦", 2, "红楼梦"},
        {"a shared beginning whose initials are typed", {"红楼梦", "红色"}, "h", 1, "红"},
        {"a shared beginning that lost the part: the line stays", {"红楼梦", "红楼大梦"}, "梦", 0, ""},
        {"nothing shared", {"红楼梦", "青楼梦"}, "楼梦", 0, ""},
        {"a beginning grows the line as before", {"红楼梦", "西游记"}, "红", 0, "楼梦"},
    };
    for (const auto& c : cases) {
        find_completions(source_of(c.texts), c.typed, 21, found);
        // The step is worked out from the last search, so `typed` must be the same text that
        // filled `found`.
        completion_step step = complete_typed(found, c.typed);
        EXPECT_EQ(step.erased, c.erased) << c.name;
        EXPECT_EQ(std::string(step.added), c.added) << c.name;
    }
}

// GBK bytes as columns: a Chinese character two, a letter one.
int byte_width(std::string_view gbk) { return static_cast<int>(gbk.size()); }

// The lambda that receives the list captures nothing, so it gathers the text here.
std::string shown;
// Searches with nothing typed, which makes every text that can be offered a candidate, in sorted
// order. Layout and display must both get the same matches and the same width function, or the
// columns would not line up.
std::string listing(const std::vector<std::string>& texts, int columns, int rows, completion_layout* layout_out = nullptr) {
    find_completions(source_of(texts), "", 21, found);
    completion_layout layout = lay_out_completions(found, columns, rows, byte_width);
    if (layout_out != nullptr) *layout_out = layout;
    shown.clear();
    show_completions(found, layout, byte_width, [](std::string_view gbk) { shown.append(gbk); });
    return shown;
}

// With a widest text of 6 and a gap of 2, n columns need 8n - 2: 22 for three, 14 for two, so 13
// leaves one. The lines listed are at most the window's rows less two, but at least one. At 14 by
// 4 that is two lines of two columns, four texts of five, and the last line counts the 1 left
// over.
TEST(CompletionList, ColumnsDownThenAcrossAsManyAsTheWindowHolds) {
    const std::vector<std::string> five{"e", "红楼梦", "b", "dd", "a"};  // sorted: a b dd e 红楼梦
    struct {
        const char* name;
        int columns, rows;
        std::string shown;
    } cases[] = {
        // Columns of 6 + 2: 22 columns hold three (the last needs no blanks after it).
        {"three columns", 22, 24, "a       dd      红楼梦\nb       e\n"},
        {"two columns", 21, 24, "a       e\nb       红楼梦\ndd\n"},
        {"two columns exactly", 14, 24, "a       e\nb       红楼梦\ndd\n"},
        {"one column", 13, 24, "a\nb\ndd\ne\n红楼梦\n"},
        {"a window narrower than a text", 3, 24, "a\nb\ndd\ne\n红楼梦\n"},
        {"all in one row", 80, 24, "a       b       dd      e       红楼梦\n"},
        // Two rows of the window are the prompt's and the count's.
        {"one screen and the count of the rest", 13, 5, "a\nb\ndd\n……另有2项未列出\n"},
        {"two columns of one screen", 14, 4, "a       dd\nb       e\n……另有1项未列出\n"},
        {"a window of one row still lists one", 13, 1, "a\n……另有4项未列出\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing(five, c.columns, c.rows), c.shown) << c.name;
}

// Without a match not even a line end is written.
TEST(CompletionList, NothingToListShowsNothing) {
    completion_layout layout;
    EXPECT_EQ(listing({}, 80, 24, &layout), "");
    EXPECT_EQ(layout.shown, 0);
}

}  // namespace
