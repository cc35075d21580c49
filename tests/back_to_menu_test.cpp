// Esc at a terminal, at any prompt of a dialogue: back to the menu with what the dialogue had accepted
// kept and saved as its own end saves it, the half-typed book or change dropped, nothing more read. The
// scripted console takes an Esc byte that begins a line as the line editor's Esc.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "console/console.h"
#include "console/menu.h"
#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace {

const std::string esc = "\x1b";
const std::string after_esc = "7\nnever read\n";  // what the menu would read next

struct back_case {
    const char* name;
    void (*operation)();
    std::vector<book> before;
    std::string input;                        // ends with Esc at a prompt
    std::optional<std::vector<book>> after;   // the data file afterwards; none when nothing is written
};

book priced(book b, double price, const char* shown) {
    b.price = price;
    b.shown_price = shown;
    return b;
}

const back_case back_cases[] = {
    {"entry_at_the_count_writes_the_table_as_it_was", record, {alpha}, esc, std::vector<book>{alpha}},
    {"entry_keeps_the_books_typed_whole", record, {}, "3\n" + typed(alpha) + typed(beta) + esc,
     std::vector<book>{alpha, beta}},
    {"entry_drops_the_half_typed_book", record, {alpha}, "2\n" + typed(beta) + "Gamma\nCy\n" + esc,
     std::vector<book>{alpha, beta}},
    {"entry_at_a_class_number", record, {}, "1\nGamma\nCy\n" + esc, std::vector<book>{}},
    {"title_search", search_by_title, {alpha}, esc, std::nullopt},
    {"author_search", search_by_author, {alpha}, esc, std::nullopt},
    {"deletion_at_the_method", Delete_list, {alpha}, esc, std::vector<book>{alpha}},
    {"deletion_at_the_title", Delete_list, {alpha}, "1\n" + esc, std::vector<book>{alpha}},
    {"deletion_at_the_confirmation_deletes_nothing", Delete_list, {alpha, beta}, "2\nBob\n" + esc,
     std::vector<book>{alpha, beta}},
    {"deletion_keeps_what_was_confirmed", Delete_list, {alpha, beta}, "2\nBob\n1\n" + esc,
     std::vector<book>{alpha, deleted(beta)}},
    {"deletion_keeps_every_confirmed_cycle", Delete_list, {alpha, beta}, "2\nBob\n1\n\n1\nAlpha\n1\n" + esc,
     std::vector<book>{deleted(alpha), deleted(beta)}},
    {"modification_at_the_title_writes_nothing", modify, {alpha}, esc, std::nullopt},
    {"modification_at_the_leave_question_writes_nothing", modify, {alpha}, "Nobody\n" + esc, std::nullopt},
    {"modification_at_the_field_number_saves", modify, {alpha}, "Alpha\n" + esc, std::vector<book>{alpha}},
    {"modification_drops_the_half_typed_change", modify, {alpha}, "Alpha\n6\n" + esc, std::vector<book>{alpha}},
    {"modification_keeps_the_changes_made", modify, {alpha}, "Alpha\n6\n9.5\n" + esc,
     std::vector<book>{priced(alpha, 9.5, "9.500000")}},
    {"modification_keeps_changes_before_a_dropped_one", modify, {alpha}, "Alpha\n6\n9.5\n1\n2\n" + esc,
     std::vector<book>{priced(alpha, 9.5, "9.500000")}},
};

class BackToMenu : public DialogueSession, public ::testing::WithParamInterface<back_case> {
protected:
    void SetUp() override {
        DialogueSession::SetUp();
        test_console::escape_leads_back(true);
    }
    void TearDown() override { test_console::escape_leads_back(false); }
};

TEST_P(BackToMenu, KeepsWhatWasAcceptedAndReadsNoMore) {
    const back_case& c = GetParam();
    put_table(c.before);
    run(c.operation, c.input + after_esc);
    EXPECT_TRUE(going_back_to_menu());
    EXPECT_FALSE(input_ended());
    EXPECT_EQ(test_console::unread_input(), after_esc) << "a prompt was read after Esc";
    if (c.after) EXPECT_EQ(data_file(), images(*c.after));
    else EXPECT_EQ(data_file(), std::nullopt);
    for (const test_console::event& e : test_console::events())
        EXPECT_NE(e.kind, test_console::event::pause) << "no pause waits on the way back";
}

INSTANTIATE_NAMED_CASES(Dialogues, BackToMenu, back_cases);

// Redirected input has no Esc key: an Esc byte is input like any other, read here as part of a title.
TEST_F(DialogueSession, EscThroughAPipeIsAByteOfTheLine) {
    put_table({alpha});
    std::string shown = run(search_by_title, esc + "Alpha\n ");
    EXPECT_FALSE(going_back_to_menu());
    EXPECT_NE(shown.find("没有找到该书籍"), std::string::npos);
}

// The menu forgets the request: the next dialogue reads its prompts again.
TEST_F(DialogueSession, TheMenuReadsOnAfterEsc) {
    test_console::escape_leads_back(true);
    static const menu_key keys[] = {{'1', record}};
    test_console::reset("1" + esc + "1" + "1\n" + typed(alpha));
    try {
        menu_loop([] {}, keys);
    } catch (const test_console::program_ended&) {
    }
    test_console::escape_leads_back(false);
    EXPECT_FALSE(going_back_to_menu());
    EXPECT_EQ(data_file(), images({alpha}));
}

}  // namespace
