// Listing and search (keys '2', '3', '4'): the display block, which book a search finds, and its slot.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "console/console.h"

#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace {

const std::string title_prompt = "\f请输入书名:";
const std::string author_prompt = "\f请输入作者名:";
const std::string not_found = "没有找到该书籍\n";

struct search_case {
    const char* name;
    std::vector<book> table;
    void (*key)();
    // The final "k" is the key that ends the pause. With no input at all, the search stops at its
    // prompt, with neither the not-found line nor the pause text.
    std::string input;
    std::string output;
};


// Shares its title with alpha but not its author, so the block printed tells which of the two a
// title search took.
const book alpha_by_bob = with_title(beta, "Alpha");

// block(b, true) pads the class number, as title search does; listing and author search show it
// plain. Tables fill the slots from 1 in the order given, so in "lowest_slot_wins" alpha in slot 2
// beats the same title in slot 3.
const search_case search_cases[] = {
    {"list_of_an_empty_table", {}, list_books, "k", "\f" + pause_text},
    {"list_in_slot_order_with_plain_class_numbers", {alpha, beta, gamma_book, delta, chinese}, list_books, "k",
     "\f" + block(alpha) + block(beta) + block(gamma_book) + block(delta) + block(chinese) + pause_text},
    {"list_skips_deleted_books", {deleted(alpha), beta, deleted(gamma_book)}, list_books, "k",
     "\f" + block(beta) + pause_text},
    {"list_of_only_deleted_books", {deleted(alpha), deleted(beta)}, list_books, "k", "\f" + pause_text},
    {"title_search_pads_the_class_number", {beta, alpha}, search_by_title, "Alpha\nk",
     title_prompt + block(alpha, true) + pause_text},
    {"title_search_of_a_negative_number", {gamma_book}, search_by_title, "Gamma\nk",
     title_prompt + block(gamma_book, true) + pause_text},
    {"title_search_of_five_digits", {delta}, search_by_title, "Delta\nk", title_prompt + block(delta, true) + pause_text},
    {"author_search_shows_the_plain_number", {beta, alpha}, search_by_author, "Ann\nk",
     author_prompt + block(alpha) + pause_text},
    {"chinese_title", {alpha, chinese}, search_by_title, "红楼梦\nk", title_prompt + block(chinese, true) + pause_text},
    {"lowest_slot_wins", {beta, alpha, alpha_by_bob}, search_by_title, "Alpha\nk",
     title_prompt + block(alpha, true) + pause_text},
    {"deleted_book_in_a_lower_slot_is_skipped", {deleted(alpha), alpha_by_bob}, search_by_title, "Alpha\nk",
     title_prompt + block(alpha_by_bob, true) + pause_text},
    {"author_search_reaches_a_later_book", {alpha, delta}, search_by_author, "Ann\nk",
     author_prompt + block(alpha) + pause_text},
    {"beginning_of_a_title_finds_nothing", {alpha}, search_by_title, "Alph\nk", title_prompt + not_found + pause_text},
    {"other_letter_case_finds_nothing", {alpha}, search_by_title, "alpha\nk", title_prompt + not_found + pause_text},
    {"search_of_an_empty_table", {}, search_by_author, "Ann\nk", author_prompt + not_found + pause_text},
    {"enter_alone_is_skipped", {alpha}, search_by_title, "\n\n  Alpha\nk", title_prompt + block(alpha, true) + pause_text},
    {"end_of_input_at_the_prompt", {alpha}, search_by_title, "", title_prompt},
};

class Search : public DialogueSession, public ::testing::WithParamInterface<search_case> {};

TEST_P(Search, Session) {
    const search_case& c = GetParam();
    put_table(c.table);
    EXPECT_EQ(run(c.key, c.input), c.output);
    // put_table leaves no data file behind, so one found here would come from the key under test.
    EXPECT_EQ(data_file(), std::nullopt) << "listing and search write nothing";
}

INSTANTIATE_NAMED_CASES(Dialogues, Search, search_cases);

TEST_F(DialogueSession, SearchesGiveTheSlotOrZero) {
    // Slot 1 is deleted, so "Alpha" gives 3, not 1, and not 4 with its equal title. "Bob" gives 2,
    // ahead of 4. Slots count from 1, which leaves 0 to mean no match.
    put_table({deleted(alpha), beta, alpha, alpha_by_bob});
    struct {
        int (*find)(const char*);
        const char* key;
        int slot;
    } cases[] = {
        {find_bookname, "Alpha", 3}, {find_bookname, "Beta", 2}, {find_bookname, "Gamma", 0},
        {find_bookauthor, "Bob", 2}, {find_bookauthor, "Ann", 3}, {find_bookauthor, "", 0},
    };
    for (const auto& c : cases) {
        test_console::reset("");
        EXPECT_EQ(c.find(c.key), c.slot) << c.key;
    }
}

TEST_F(DialogueSession, TwoWordsAtTheSearchPromptLeaveTheSecondPending) {
    put_table({alpha});
    // The key is one word, "Alpha". The second must be neither joined to it nor thrown away, so
    // the next read still gets "Beta" whole.
    run(search_by_title, "Alpha Beta\nk");
    char next[22];
    ASSERT_TRUE(read_token(next));
    EXPECT_STREQ(next, "Beta");
}

TEST_F(DialogueSession, OverLongSearchKeyIsCutLikeTheStoredTitle) {
    std::string long_title(30, 'L');
    // The typed 30 letters are cut to 21, just what is stored here. Without the same cut on both
    // sides, a long title typed in full would not be found.
    put_table({with_title(alpha, std::string(21, 'L'))});
    std::string out = run(search_by_title, long_title + "\nk");
    EXPECT_EQ(out, title_prompt + block(with_title(alpha, std::string(21, 'L')), true) + pause_text);
    // The terminator sits right behind the 21 bytes kept.
    EXPECT_EQ(name[21], '\0');
}

// Texts a foreign data file may carry: an escape sequence that sets the window title, one that switches to
// the alternate screen, a clear with a bell, and every other control byte at the ends of the range.
TEST_F(DialogueSession, StoredControlBytesShowAsQuestionMarksOnATerminalOnly) {
    book crafted = alpha;
    crafted.title = "\x1b]2;PWNED\x07";
    crafted.author = "\x1b[?1049h";
    crafted.press = "\x1b[2J\x07\x7f";
    // 0x01 and 0x1f become "?", one for one, while the blank 0x20, "~" and 0x80 pass unchanged.
    // Bytes from 0x80 up form the Chinese characters in UTF-8, so replacing them would spoil
    // ordinary titles.
    crafted.time = std::string("\x01\x1f\x20~\x80", 5);
    book shown = crafted;
    shown.title = "?]2;PWNED?";
    shown.author = "?[?1049h";
    shown.press = "?[2J??";
    shown.time = "?? ~\x80";
    put_table({crafted});
    struct {
        bool terminal;
        const book& expected;
    } cases[] = {{true, shown}, {false, crafted}};  // through a pipe the listing is byte-exact
    for (const auto& c : cases) {
        test_console::output_to_terminal(c.terminal);
        EXPECT_EQ(run(list_books, "k"), "\f" + block(c.expected) + pause_text) << c.terminal;
        // The key holds the raw escape byte, not the "?" shown, and must match in both modes:
        // replacement belongs to display alone, and the stored text keeps its bytes.
        EXPECT_EQ(run(search_by_author, std::string(crafted.author) + "\nk"),
                  author_prompt + block(c.expected) + pause_text) << c.terminal;
    }
    test_console::output_to_terminal(false);
}

TEST_F(DialogueSession, ShowTakesOnlyTheSlotsItIsGiven) {
    put_table({alpha, beta, gamma_book});
    test_console::reset("");
    // The argument is the last slot to show, so the live book in slot 3 is left out.
    show(2);
    // show is called directly here, not through run, so the test flushes before it reads the
    // output.
    out_flush();
    EXPECT_EQ(test_console::output(), block(alpha) + block(beta));
}

}  // namespace
