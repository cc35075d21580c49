// Deletion (key '6'): find by title or author, confirm, mark deleted; the table saved on leaving.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Expected once, at the head of a session: a second cycle prints the method menu again with no
// clear before it.
const std::string start = "\f";
const std::string method_menu = "请选择删除方式:\n\t1.按书名\n\t2.按作者名\n";
// Four bytes come before the valid key in "9x\n\n1", yet this text is expected only twice.
const std::string wrong_method = "输入错误...\n\n请重新输入:";
const std::string title_prompt = "请输入书名:";
const std::string author_prompt = "请输入作者名:";
const std::string confirm = "请确认是否删除此图书信息!\n1.是\t2.否\n";
// The numbers 3 and -1 each bring this text and another read; 2 and the word yes do not, and go on
// to the return prompt with the book kept.
const std::string wrong_answer = "输入错误请重新输入:";
const std::string deleted_text = "删除成功！";
const std::string return_prompt = "输入0返回菜单\n";
const std::string not_found = "没有找到该书籍\n";

struct deletion_case {
    const char* name;
    std::vector<book> before;
    std::string input;
    std::string output;
    // A deleted book keeps its place here with flag3 at 0, so this list is as long as `before`.
    std::vector<book> after;  // the table, and so the data file, afterwards
    int seconds_slept;        // one for each deletion
};


// Shares its title with alpha and everything else with beta, so the displayed block tells which
// record a search for Alpha found.
const book alpha_by_bob = with_title(beta, "Alpha");

// Built from the strings and books above, which must stay above it: such constants of one file are
// made in the order of their definitions. In same_title_next_cycle_finds_the_next the first search
// takes slot 1, the x leads to another cycle, the second search passes over slot 1 and finds slot
// 3, and the third finds nothing: two deletions, two seconds.
const deletion_case deletion_cases[] = {
    {"by_title_confirmed", {alpha, beta, gamma_book}, "1\nBeta\n1\n0\n",
     start + method_menu + title_prompt + block(beta, true) + confirm + deleted_text + return_prompt,
     {alpha, deleted(beta), gamma_book}, 1},
    {"by_author_confirmed", {alpha, beta}, "2\nAnn\n1\n0\n",
     start + method_menu + author_prompt + block(alpha) + confirm + deleted_text + return_prompt,
     {deleted(alpha), beta}, 1},
    {"answer_2_deletes_nothing", {alpha}, "1\nAlpha\n2\n0\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + return_prompt, {alpha}, 0},
    {"answer_not_a_number_deletes_nothing", {alpha}, "1\nAlpha\nyes\n0\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + return_prompt, {alpha}, 0},
    {"wrong_answer_is_asked_again", {alpha}, "1\nAlpha\n3\n-1\n1\n0\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + wrong_answer + wrong_answer + deleted_text +
         return_prompt,
     {deleted(alpha)}, 1},
    {"wrong_method_key_is_asked_again", {alpha}, "9x\n\n1\nAlpha\n1\n0\n",
     start + method_menu + wrong_method + wrong_method + title_prompt + block(alpha, true) + confirm + deleted_text +
         return_prompt,
     {deleted(alpha)}, 1},
    {"title_on_the_line_of_the_method_key", {alpha, beta}, "1Beta\n1\n0\n",
     start + method_menu + title_prompt + block(beta, true) + confirm + deleted_text + return_prompt,
     {alpha, deleted(beta)}, 1},
    {"not_found_goes_to_the_return_prompt", {alpha}, "1\nOmega\n0\n",
     start + method_menu + title_prompt + not_found + return_prompt, {alpha}, 0},
    {"leaving_without_deleting_still_saves", {alpha, deleted(beta)}, "1\nOmega\n0\n",
     start + method_menu + title_prompt + not_found + return_prompt, {alpha, deleted(beta)}, 0},
    {"same_title_next_cycle_finds_the_next", {alpha, beta, alpha_by_bob}, "1\nAlpha\n1\nx\n1\nAlpha\n1\n\n1\nAlpha\n0\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + deleted_text + return_prompt + method_menu +
         title_prompt + block(alpha_by_bob, true) + confirm + deleted_text + return_prompt + method_menu +
         title_prompt + not_found + return_prompt,
     {deleted(alpha), beta, deleted(alpha_by_bob)}, 2},
    {"deleting_every_book_keeps_count", {alpha, beta}, "2\nAnn\n1\n1\n2\nBob\n1\n0\n",
     start + method_menu + author_prompt + block(alpha) + confirm + deleted_text + return_prompt + method_menu +
         author_prompt + block(beta) + confirm + deleted_text + return_prompt,
     {deleted(alpha), deleted(beta)}, 2},
    {"only_the_first_character_at_the_return_prompt_counts", {alpha}, "1\nOmega\n0 and more\n",
     start + method_menu + title_prompt + not_found + return_prompt, {alpha}, 0},
    {"the_rest_of_the_confirmation_line_is_dropped", {alpha}, "1\nAlpha\n1 0\n0\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + deleted_text + return_prompt,
     {deleted(alpha)}, 1},
    {"long_title_is_cut_to_the_buffer", {alpha}, "1\n" + std::string(300, 'Q') + "\n0\n",
     start + method_menu + title_prompt + not_found + return_prompt, {alpha}, 0},
    // The end of the input: what was confirmed is saved, nothing more.
    {"end_of_input_at_the_method", {alpha}, "", start + method_menu, {alpha}, 0},
    {"end_of_input_at_the_title", {alpha}, "1\n", start + method_menu + title_prompt, {alpha}, 0},
    {"end_of_input_at_the_confirmation", {alpha}, "1\nAlpha\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm, {alpha}, 0},
    {"end_of_input_at_the_return_prompt", {alpha, beta}, "1\nAlpha\n1\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + deleted_text + return_prompt,
     {deleted(alpha), beta}, 1},
    {"end_of_input_in_a_second_cycle", {alpha, beta}, "1\nAlpha\n1\n\n2\nBob\n",
     start + method_menu + title_prompt + block(alpha, true) + confirm + deleted_text + return_prompt + method_menu +
         author_prompt + block(beta) + confirm,
     {deleted(alpha), beta}, 1},
};

// Each case runs as a test of its own, with the fixture's new folder and cleared table, so no case
// sees the deletions of another.
class Deletion : public DialogueSession, public ::testing::WithParamInterface<deletion_case> {};

TEST_P(Deletion, Session) {
    const deletion_case& c = GetParam();
    put_table(c.before);
    EXPECT_EQ(run(Delete_list, c.input), c.output);
    EXPECT_EQ(count, static_cast<int>(c.before.size())) << "count stays";
    // put_table writes no file, so even a case that deletes nothing passes only if Delete_list
    // saved: without a file, data_file() gives nullopt, which equals no string.
    EXPECT_EQ(data_file(), images(c.after));
    EXPECT_EQ(test_console::slept_ms(), 1000 * c.seconds_slept);
}

INSTANTIATE_NAMED_CASES(Dialogues, Deletion, deletion_cases);

TEST_F(DialogueSession, DeletionOnlyClearsTheFlag) {
    put_table({alpha});
    // put_table never sets FLAG; a value other than zero here shows whether the deletion touched
    // it.
    info[1].FLAG = 5;
    book_information before = info[1];
    run(Delete_list, "1\nAlpha\n1\n0\n");
    // Turns the snapshot into the expected record: with flag3 cleared it must match the slot in
    // all its bytes.
    before.flag3 = 0;
    EXPECT_EQ(std::memcmp(&before, &info[1], sizeof before), 0);
}

TEST_F(DialogueSession, DeletionDialogueAloneSavesNothing) {
    put_table({alpha});
    run(Delete_list_without_saving, "1\nAlpha\n1\n0\n");
    EXPECT_EQ(info[1].flag3, 0);
    // The folder starts empty, so nullopt means that no file was made, not even an empty one.
    EXPECT_EQ(data_file(), std::nullopt);
}

// Every prefix of a deletion: the dialogue returns, and the book is deleted once its 1 was typed.
TEST_F(DialogueSession, EndOfInputAnywhereDeletesOnlyWhatWasConfirmed) {
    std::string input = "2\nBob\n1\n0\n";
    // The confirming 1 is byte 6 of this input. A cut of 6 ends before it and beta stays; a cut of
    // 7 includes it without its line end, and that is enough to delete.
    std::size_t confirmation = input.find("1\n");
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " bytes");
        // The books are put back for each of the eleven rounds, since a round with a cut of 7 or
        // more leaves beta deleted in the table.
        put_table({alpha, beta});
        run(Delete_list, input.substr(0, cut));
        std::vector<book> after = {alpha, cut > confirmation ? deleted(beta) : beta};
        EXPECT_EQ(data_file(), images(after));
    }
}

}  // namespace
