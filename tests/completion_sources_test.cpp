// What each prompt of the dialogues offers Tab to complete from: the texts of the field it asks for, over
// the live books of the table as it stands at that read.
#include "support/dialogue_session.h"
#include "support/named_cases.h"
#include "support/test_console.h"

#include "operations/catalogue_completions.h"
#include "operations/operations.h"
#include "store/book_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts offered at each line read of a session, in order: "" for a read that offers none.
std::vector<std::string> offered_at_each_read() {
    std::vector<std::string> offered;
    for (const test_console::event& e : test_console::events())
        if (e.kind == test_console::event::line_read) offered.push_back(e.bytes);
    return offered;
}

void modify_and_drop_the_result() { modify_without_saving(); }

const book pressed{"Gamma", "Cy", -7, "PressA", "1999", "3.5", 3.5, "3.500000"};

struct offer_case {
    const char* name;
    std::vector<book> table;
    void (*operation)();
    std::string input;
    std::vector<std::string> offered;
};

const offer_case offer_cases[] = {
    {"title_search_offers_the_live_titles", {alpha, deleted(beta), chinese}, search_by_title, "Alpha\nk",
     {"Alpha\n红楼梦\n"}},
    {"author_search_offers_the_authors", {alpha, beta, deleted(chinese)}, search_by_author, "Ann\nk",
     {"Ann\nBob\n"}},
    // The first book's prompts offer nothing; the second's offer the first book, just typed.
    {"entry_offers_what_was_typed_a_moment_ago", {}, record_without_saving, "2\n" + typed(alpha) + typed(pressed),
     {"", "", "", "", "", "", "", "Alpha\n", "Ann\n", "", "PressA\n", "2001-05\n", ""}},
    {"entry_after_books_already_there", {deleted(beta), chinese}, record_without_saving, "1\n" + typed(alpha),
     {"", "红楼梦\n", "曹雪芹\n", "", "人民文学出版社\n", "1982年\n", ""}},
    // The title to change, field 1's new title, field 4's new press, field 5's new time, field 2's author.
    {"change_dialogue_offers_each_fields_texts", {alpha, deleted(beta), pressed}, modify_and_drop_the_result,
     "Alpha\n1\nAlef\n1\n4\nPressZ\n1\n5\n2020\n1\n2\nAnna\n0\n",
     {"Alpha\nGamma\n", "", "Alpha\nGamma\n", "", "", "PressA\nPressA\n", "", "", "2001-05\n1999\n", "", "",
      "Ann\nCy\n", ""}},
    {"deletion_by_title_offers_the_titles", {alpha, deleted(beta), pressed}, Delete_list_without_saving,
     "1\nGamma\n2\n0\n", {"", "Alpha\nGamma\n", "", ""}},
    {"deletion_by_author_offers_the_authors", {alpha, deleted(beta), pressed}, Delete_list_without_saving,
     "2\nCy\n2\n0\n", {"", "Ann\nCy\n", "", ""}},
};

class Offers : public DialogueSession, public ::testing::WithParamInterface<offer_case> {};

TEST_P(Offers, EachPromptOffersItsFieldsTexts) {
    const offer_case& c = GetParam();
    put_table(c.table);
    run(c.operation, c.input);
    EXPECT_EQ(offered_at_each_read(), c.offered);
}

INSTANTIATE_NAMED_CASES(Dialogues, Offers, offer_cases);

// A live slot past `count` is no book of the catalogue.
TEST_F(DialogueSession, TheSourcesFollowTheTableAsItStands) {
    put_table({alpha, beta});
    info[3] = info[1];
    completion_source titles = live_titles();
    EXPECT_EQ(titles.count, table_capacity());
    std::vector<std::string> seen;
    for (int k = 0; k < titles.count; ++k) seen.emplace_back(titles.text(titles.context, k));
    EXPECT_EQ(seen[0], "Alpha");
    EXPECT_EQ(seen[1], "Beta");
    EXPECT_EQ(seen[2], "") << "past count";
    info[2].flag3 = 0;
    count = 3;
    EXPECT_EQ(titles.text(titles.context, 1), "") << "deleted after the source was made";
    EXPECT_EQ(titles.text(titles.context, 2), "Alpha") << "counted after the source was made";
}

}  // namespace
