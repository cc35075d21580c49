// Entry of new books (key '1'): what the dialogue writes, where the books land, what the data file holds.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace {

// Feeds typed text to `record` and compares the prompts it prints, the global table it fills and
// the bytes of the data file with what is expected. The rows of `entry_cases` go through one
// parameterised test; the tests behind it set up what a row cannot express, such as a stale `n`, a
// full table, a save that fails or input cut at every byte. They share the globals `count`, `n`
// and `info`, whose slots are counted from 1, so `info[count + 1]` is the first slot behind the
// table.
const std::string count_prompt = "\f请输入录入的图书的数量:";
// Printed once a count is accepted, zero included; input that ends at the count prompt never gets
// this far.
const std::string count_taken = "\n\n";
const std::string refused = "输入错误请重新输入:";
// The prompts of one book when the class number (or the price) is refused once.
const std::string prompts_class_refused =
    "请输入书名:请输入作者:请输入分类号:" + refused + "请输入出版单位:请输入出版时间:请输入价格:";
// The price is the last prompt of a book, so its refusal can simply be appended; a refused class
// number falls in the middle and needs the text spelled out.
const std::string prompts_price_refused = book_prompts + refused;

struct entry_case {
    const char* name;
    std::vector<book> before;
    std::string input;
    // Compared whole, so a missing, repeated or reordered prompt fails the row.
    std::string output;
    std::vector<book> after;  // the table, and so the data file, afterwards
};


// Fields are split at blanks as well as line ends, so an accepted value leaves the rest of its
// line for the next prompts, while a refused one discards it. The table takes 999 books, hence the
// refusal of 1000. Titles keep at most 21 bytes, a Chinese character taking two: "a" and ten
// characters make 21 and fit, but "ab" and ten make 22, and cutting at 21 would split the last, so
// "ab" and nine remain, 20 bytes.
const entry_case entry_cases[] = {
    {"two_books_into_an_empty_table", {}, "2\n" + typed(alpha) + typed(beta),
     count_prompt + count_taken + book_prompts + "\n" + book_prompts + "\n", {alpha, beta}},
    {"behind_deleted_slots", {alpha, deleted(beta), gamma_book, deleted(delta), chinese}, "1\n" + typed(beta),
     count_prompt + count_taken + book_prompts + "\n",
     {alpha, deleted(beta), gamma_book, deleted(delta), chinese, beta}},
    {"chinese_text_stored_as_typed", {}, "1\n" + typed(chinese), count_prompt + count_taken + book_prompts + "\n",
     {chinese}},
    {"count_of_zero_still_writes_the_table", {alpha}, "0\n", count_prompt + count_taken, {alpha}},
    {"two_word_title_feeds_the_author", {}, "1\nAlpha Ann\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {alpha}},
    {"count_and_first_fields_on_one_line", {}, "1 Alpha Ann 42\nPressA 2001-05 35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {alpha}},
    {"count_not_a_number_is_asked_again", {}, "many\n1\n" + typed(alpha),
     count_prompt + refused + count_taken + book_prompts + "\n", {alpha}},
    {"negative_count_is_asked_again", {}, "-1\n1\n" + typed(alpha),
     count_prompt + refused + count_taken + book_prompts + "\n", {alpha}},
    {"count_above_the_free_slots_is_asked_again", {}, "1000\n1\n" + typed(alpha),
     count_prompt + "最多还能录入999本图书，请重新输入:" + count_taken + book_prompts + "\n", {alpha}},
    {"refused_count_drops_the_rest_of_its_line", {}, "x 1 Beta\n1\n" + typed(alpha),
     count_prompt + refused + count_taken + book_prompts + "\n", {alpha}},
    {"class_number_not_a_number_is_asked_again", {}, "1\nAlpha\nAnn\nforty-two\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + prompts_class_refused + "\n", {alpha}},
    {"refused_class_number_drops_the_rest_of_its_line", {}, "1\nAlpha\nAnn\nx PressB\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + prompts_class_refused + "\n", {alpha}},
    {"price_not_a_number_is_asked_again", {}, "1\nBeta\nBob\n7\nPressB\n2002\ntwelve\n12\n",
     count_prompt + count_taken + prompts_price_refused + "\n", {beta}},
    {"price_too_large_for_a_number_is_asked_again", {}, "1\nBeta\nBob\n7\nPressB\n2002\n1e999\n12\n",
     count_prompt + count_taken + prompts_price_refused + "\n", {beta}},
    {"price_forms", {}, "2\n" + typed(gamma_book) + typed(delta),
     count_prompt + count_taken + book_prompts + "\n" + book_prompts + "\n", {gamma_book, delta}},
    {"same_title_twice_keeps_both", {alpha}, "1\n" + typed(with_title(beta, "Alpha")),
     count_prompt + count_taken + book_prompts + "\n", {alpha, with_title(beta, "Alpha")}},
    {"title_of_21_bytes_kept_whole", {}, "1\n" + typed(with_title(alpha, "abcdefghijklmnopqrstu")),
     count_prompt + count_taken + book_prompts + "\n", {with_title(alpha, "abcdefghijklmnopqrstu")}},
    {"title_of_22_bytes_cut_to_21", {},
     "1\nabcdefghijklmnopqrstuv\nAnn\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {with_title(alpha, "abcdefghijklmnopqrstu")}},
    {"cut_after_an_odd_byte_keeps_whole_characters", {}, "1\na图书信息管理系统图书信\nAnn\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {with_title(alpha, "a图书信息管理系统图书")}},
    {"cut_never_splits_a_character", {}, "1\nab图书信息管理系统图书\nAnn\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {with_title(alpha, "ab图书信息管理系统图")}},
    {"long_text_never_leaks_into_the_next_prompt", {}, "1\n" + std::string(150, 'T') + "\nAnn\n42\nPressA\n2001-05\n35.5\n",
     count_prompt + count_taken + book_prompts + "\n", {with_title(alpha, std::string(21, 'T'))}},
    // The end of the input: whole books kept, the one cut off dropped.
    {"end_of_input_at_the_count", {alpha}, "", count_prompt, {alpha}},
    {"end_of_input_inside_the_second_book", {}, "2\n" + typed(alpha) + "Beta\nBob\n",
     count_prompt + count_taken + book_prompts + "\n" + "请输入书名:请输入作者:请输入分类号:", {alpha}},
    {"end_of_input_while_a_class_number_is_asked_again", {}, "1\nAlpha\nAnn\nx\n",
     count_prompt + count_taken + prompts_class_refused.substr(0, prompts_class_refused.find("请输入出版单位")), {}},
    {"end_of_input_right_after_the_price", {}, "1\nAlpha\nAnn\n42\nPressA\n2001-05\n35.5",
     count_prompt + count_taken + book_prompts + "\n", {alpha}},
};

class Entry : public DialogueSession, public ::testing::WithParamInterface<entry_case> {};

TEST_P(Entry, Session) {
    const entry_case& c = GetParam();
    put_table(c.before);
    EXPECT_EQ(run(record, c.input), c.output);
    // Deleted books keep their slots and are counted: five slots, two of them deleted, plus one
    // new book give 6.
    EXPECT_EQ(count, static_cast<int>(c.after.size()));
    EXPECT_EQ(data_file(), images(c.after));
    EXPECT_EQ(info[count + 1].book_name[0], '\0') << "a book cut off leaves its slot as it was";
}

INSTANTIATE_NAMED_CASES(Dialogues, Entry, entry_cases);

// `n` is global and outlives an entry. Were the loop to run on the old 3 after "none" is refused,
// it would ask for three books; the 0 typed next must replace it.
TEST_F(DialogueSession, RefusedCountNeverRunsAnEntryOfTheOldSize) {
    n = 3;  // left by an earlier entry or modification
    run(record, "none\n0\n");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DialogueSession, NearlyFullTableTakesOnlyTheFreeSlots) {
    // 999 - 997 leaves two slots, so a count of 3 is refused and 2 is accepted.
    std::vector<book> many(997, beta);
    put_table(many);
    std::string out = run(record, "3\n2\n" + typed(alpha) + typed(gamma_book));
    EXPECT_EQ(out, count_prompt + "最多还能录入2本图书，请重新输入:" + count_taken + book_prompts + "\n" +
                       book_prompts + "\n");
    EXPECT_EQ(count, 999);
    std::string file = data_file().value_or("");
    // Stops the test here if the file is missing or short, because `substr` throws when its start
    // lies past the end.
    ASSERT_EQ(file.size(), 999u * 112);
    // Records are 112 bytes each, so the two new ones start at 997 * 112 = 111664, behind the old
    // books.
    EXPECT_EQ(file.substr(997 * 112), image(alpha) + image(gamma_book));
}

TEST_F(DialogueSession, FullTableTakesNoMoreBooks) {
    put_table(std::vector<book>(999, beta));
    // With no slot free, 0 is the one count that can still be accepted, and it ends the dialogue.
    std::string out = run(record, "1\n0\n");
    EXPECT_EQ(out, count_prompt + "最多还能录入0本图书，请重新输入:" + count_taken);
    EXPECT_EQ(count, 999);
}

TEST_F(DialogueSession, EntryAfterEntryAppends) {
    run(record, "2\n" + typed(alpha) + typed(beta));
    // No table is set up in between: the second entry must continue from the `count` the first one
    // left and write all three books.
    run(record, "1\n" + typed(chinese));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(data_file(), images({alpha, beta, chinese}));
}

TEST_F(DialogueSession, NewBooksHaveFlagAndPaddingZero) {
    run(record, "1\n" + typed(alpha));
    EXPECT_EQ(info[1].FLAG, 0);
    EXPECT_EQ(info[1].flag3, 1);
    // The length is given explicitly because a literal of zero bytes would be read as an empty
    // string.
    EXPECT_EQ(data_file()->substr(92, 4), std::string(4, '\0'));
}

TEST_F(DialogueSession, FailedSaveSaysSoAndKeepsTheBooks) {
    std::filesystem::create_directory("bookinformation");  // the data file cannot be replaced
    std::string out = run(record, "1\n" + typed(alpha));
    // Up to the failure message the output equals that of a successful entry. If the message were
    // absent, `find` would return `npos` and the whole output would be compared, so the next check
    // asks for it separately.
    EXPECT_EQ(out.substr(0, out.find("保存失败")), count_prompt + count_taken + book_prompts + "\n");
    EXPECT_NE(out.find("保存失败："), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 1), "\n");
    // The failed save does not undo the entry: the book stays in memory.
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(info[1].book_name, "Alpha");
}

// Every prefix of a typed entry: the dialogue returns, the file holds the books whose price was reached.
TEST_F(DialogueSession, EndOfInputAnywhereKeepsTheWholeBooks) {
    book first = alpha, second = beta;
    // One-digit prices make a book complete at a single byte. With 35.5, a cut behind the 3 would
    // already leave a valid but different price.
    first.typed_price = "7";
    first.price = 7;
    second.typed_price = "9";
    second.price = 9;
    std::string input = "2\n" + typed(first) + typed(second);
    // The search starts at the date so that no earlier 7 can be taken for the price.
    std::size_t first_price = input.find("7\n", input.find("2001-05"));
    std::size_t second_price = input.rfind("9\n");
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " bytes");
        // Without this, books from the previous cut would still be in the table and counted.
        clear_book_table();
        run(record, input.substr(0, cut));
        std::vector<book> whole;
        // The prefix holds the bytes before `cut`, so the digit at `first_price` is included from
        // `first_price + 1` on; the line end behind it is not needed.
        if (cut > first_price) whole.push_back(first);
        if (cut > second_price) whole.push_back(second);
        EXPECT_EQ(count, static_cast<int>(whole.size()));
        EXPECT_EQ(data_file(), images(whole));
        // The slot of the book that was cut off must not be marked as used.
        EXPECT_EQ(info[count + 1].flag3, 0);
    }
}

}  // namespace
