// Sorting by class number (key '5'): the live books compacted in stable order, saved alone and listed.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "console/console.h"

#include "operations/catalogue_file.h"
#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

void sort_key() { sort(count); }

book numbered(const char* title, int class_number) {
    book b = beta;
    b.title = title;
    b.class_number = class_number;
    return b;
}

struct sort_case {
    const char* name;
    std::vector<book> before;
    std::vector<book> sorted;  // the live books in the order the sort must give
};


const sort_case sort_cases[] = {
    {"deleted_books_are_left_out", {alpha, deleted(beta), gamma_book, deleted(delta), chinese},
     {gamma_book, chinese, alpha}},
    {"none_live_leaves_an_empty_file", {deleted(alpha), deleted(beta)}, {}},
    {"empty_table", {}, {}},
    {"one_live_book_in_the_last_slot_moves_to_slot_1", {deleted(alpha), deleted(beta), chinese}, {chinese}},
    {"equal_numbers_keep_their_order_and_negatives_come_first",
     {numbered("A", 5), numbered("B", -3), numbered("C", 5), numbered("D", 0), numbered("E", -10), numbered("F", 5),
      numbered("G", 2147483647), numbered("H", -2147483647 - 1)},
     {numbered("H", -2147483647 - 1), numbered("E", -10), numbered("B", -3), numbered("D", 0), numbered("A", 5),
      numbered("C", 5), numbered("F", 5), numbered("G", 2147483647)}},
    {"already_in_order", {gamma_book, beta, alpha, delta}, {gamma_book, beta, alpha, delta}},
    {"reverse_order", {delta, alpha, beta, gamma_book}, {gamma_book, beta, alpha, delta}},
};

class Sort : public DialogueSession, public ::testing::WithParamInterface<sort_case> {};

TEST_P(Sort, Session) {
    const sort_case& c = GetParam();
    put_table(c.before);
    std::string listed;
    for (const book& b : c.sorted) listed += block(b);
    EXPECT_EQ(run(sort_key, "k"), "\f" + listed + pause_text);
    EXPECT_EQ(data_file(), images(c.sorted)) << "the file holds the live books alone";
    EXPECT_EQ(count, static_cast<int>(c.before.size())) << "count stays";
    int live = static_cast<int>(c.sorted.size());
    for (int slot = 1; slot <= count; ++slot) EXPECT_EQ(info[slot].flag3, slot <= live ? 1 : 0) << slot;

    // The next start finds just the live books; sorting again changes nothing.
    load();
    EXPECT_EQ(count, live);
    run(sort_key, "k");
    EXPECT_EQ(data_file(), images(c.sorted));
}

INSTANTIATE_NAMED_CASES(Dialogues, Sort, sort_cases);

TEST_F(DialogueSession, SortLeavesTheSlotsAboveLiveAsTheyWereButNotLive) {
    put_table({deleted(alpha), beta, deleted(gamma_book), chinese});
    book_information third_before = info[3];
    book_information fourth_before = info[4];
    run(sort_key, "k");
    EXPECT_EQ(std::memcmp(&info[3], &third_before, sizeof third_before), 0);
    fourth_before.flag3 = 0;  // moved forward; its copy stays, not live
    EXPECT_EQ(std::memcmp(&info[4], &fourth_before, sizeof fourth_before), 0);
}

TEST_F(DialogueSession, SortedRecordsHoldTheirTextsAndNothingElse) {
    // A record whose fields carry bytes behind their texts, and a reserved field that is not 0.
    put_table({alpha, beta});
    std::memset(info[1].book_name + 6, 'x', 15);
    std::memset(info[1].Press + 7, 'y', 14);
    info[1].FLAG = 9;
    info[2].FLAG = 3;
    std::strcpy(info1[1].book_author, "a longer remainder");  // left by an earlier sort
    run(sort_key, "k");
    EXPECT_EQ(data_file(), images({beta, alpha}));
    EXPECT_EQ(info[1].FLAG, 0);
    EXPECT_EQ(info[2].FLAG, 0);
}

TEST_F(DialogueSession, EntryAfterASortAppendsBehindCount) {
    put_table({alpha, deleted(beta), gamma_book});
    run(sort_key, "k");
    run(record, "1\n" + typed(delta));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(info[4].flag3, 1);
    EXPECT_STREQ(info[4].book_name, "Delta");
    EXPECT_EQ(info[3].flag3, 0);
}

TEST_F(DialogueSession, SortOnlyReturnsLiveWithoutSavingOrShowing) {
    put_table({alpha, deleted(beta), gamma_book});
    test_console::reset("");
    EXPECT_EQ(sort_without_saving(count), 2);
    out_flush();
    EXPECT_EQ(test_console::output(), "");
    EXPECT_EQ(data_file(), std::nullopt);
    EXPECT_STREQ(info[1].book_name, "Gamma");
}

// Tables of every size up to a few runs of the merge, and the full table: the order of a stable sort by
// class number of the live books, with many equal numbers.
TEST_F(DialogueSession, AnySizeGivesTheStableOrder) {
    std::vector<int> sizes;
    for (int size = 0; size <= 40; ++size) sizes.push_back(size);
    sizes.push_back(999);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::vector<book> table;
        for (int k = 0; k < size; ++k) {
            book b = numbered(("T" + std::to_string(k)).c_str(), static_cast<int>(next() % 9) - 4);
            if (next() % 4 == 0) b.flag3 = 0;
            table.push_back(b);
        }
        std::vector<book> expected;
        for (const book& b : table)
            if (b.flag3 == 1) expected.push_back(b);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const book& a, const book& b) { return a.class_number < b.class_number; });
        put_table(table);
        run(sort_key, "k");
        EXPECT_EQ(data_file(), images(expected));
    }
}

}  // namespace
