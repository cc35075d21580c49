// Modification (key '7'): find by title, change fields one at a time, save when the edit loop ends.
#include "support/dialogue_session.h"
#include "support/named_cases.h"

#include "operations/operations.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::string title_prompt = "\f请输入要更改的书名: ";
// The title prompt without its leading clear: after a miss the earlier lines stay on the screen.
const std::string again_prompt = "请输入要更改的书名: ";
const std::string not_found = "没有找到该书籍\n";
const std::string leave_question = "\n是否退出？\n1.是\t2.否\n\n请输入:";
const std::string giving_up = "即将返回菜单...";
const std::string choose = "请选择需要修改的信息编号:";
// No is 0 here but 2 in the leave question. Another number, such as the 7 in a case below, goes on
// just as 1 does.
const std::string go_on = "\n是否继续\n1.是\t0.否\n\n";

// The search's block of the found book, then the numbered fields and the first field prompt.
std::string found(const book& b) {
    // The price is taken from shown_price, the text expected on the screen, not from the number in
    // price. The fields are listed before the edit, so cases pass the unchanged book here even
    // where `after` differs.
    return block(b, true) + "请确认:\n\t1.书名:" + b.title + "\n\t2.作者:" + b.author + "\n\t3.分类号:" +
           std::to_string(b.class_number) + "\n\t4.出版单位:" + b.press + "\n\t5.出版时间:" + b.time +
           "\n\t6.价格:" + b.shown_price + "\n\n" + choose;
}

// Takes the book by value, so that shared samples such as alpha stay as they are for the other
// cases.
book changed(book b, void (*change)(book&)) {
    change(b);
    return b;
}

struct modification_case {
    const char* name;
    std::vector<book> before;
    std::string input;
    std::string output;
    // An edit that changes nothing still writes the file, so such cases expect the old books here.
    std::optional<std::vector<book>> after;  // the data file afterwards; none when nothing is written
    int ms_slept = 0;
};


// Has alpha's title but beta's other fields, so the block shown and the record changed tell which
// of the two the search took.
const book alpha_by_bob = with_title(beta, "Alpha");

// A number read that meets text leaves the text in the input. After "3\nabc" the class number
// fails on abc, the continue question fails on it and goes on, and the field choice fails too and
// ends the edit with a save. At the leave question such text becomes the next title. 1e999 is used
// up instead, so the 0 after it still answers the continue question. The cut title is 2 + 9 * 2 =
// 20 bytes in GBK; a tenth character would fill the field's 22 bytes and leave none for the
// terminator.
const modification_case modification_cases[] = {
    {"title", {beta, alpha}, "Alpha\n1\nOmega\n0\n",
     title_prompt + found(alpha) + "请输入现书名:" + go_on, std::vector<book>{beta, with_title(alpha, "Omega")}},
    {"author", {alpha}, "Alpha\n2\n曹雪芹\n0\n", title_prompt + found(alpha) + "请输入现作者:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.author = "曹雪芹"; })}},
    {"class_number", {alpha}, "Alpha\n3\n-15\n0\n", title_prompt + found(alpha) + "请输入现编号:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.class_number = -15; })}},
    {"publisher", {alpha}, "Alpha\n4\nPressZ\n0\n", title_prompt + found(alpha) + "请输入现出版单位:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.press = "PressZ"; })}},
    {"publication_time", {alpha}, "Alpha\n5\n2024-12\n0\n", title_prompt + found(alpha) + "请输入现出版时间:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.time = "2024-12"; })}},
    {"price", {alpha}, "Alpha\n6\n99.25\n0\n", title_prompt + found(alpha) + "请输入现价格:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.price = 99.25; })}},
    {"several_fields_and_the_same_field_twice", {alpha}, "Alpha\n1\nFirst\n1\n6\n1.5\n7\n1\nLast\n0\n",
     title_prompt + found(alpha) + "请输入现书名:" + go_on + choose + "请输入现价格:" + go_on + choose +
         "请输入现书名:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.title = "Last"; b.price = 1.5; })}},
    {"new_text_on_the_line_of_the_field_number", {alpha}, "Alpha\n1 Omega\n0\n",
     title_prompt + found(alpha) + "请输入现书名:" + go_on, std::vector<book>{with_title(alpha, "Omega")}},
    {"new_text_cut_to_the_field", {alpha}, "Alpha\n1\nab图书信息管理系统图书" + std::string(90, 'z') + "\n0\n",
     title_prompt + found(alpha) + "请输入现书名:" + go_on,
     std::vector<book>{with_title(alpha, "ab图书信息管理系统图")}},
    {"wrong_field_number_changes_nothing_but_saves", {alpha}, "Alpha\n9\n0\n",
     title_prompt + found(alpha) + "输入错误!" + go_on, std::vector<book>{alpha}},
    {"field_number_zero_and_negative", {alpha}, "Alpha\n0\n1\n-2\n0\n",
     title_prompt + found(alpha) + "输入错误!" + go_on + choose + "输入错误!" + go_on, std::vector<book>{alpha}},
    {"field_choice_not_a_number_saves_at_once", {alpha}, "Alpha\nnone\n", title_prompt + found(alpha),
     std::vector<book>{alpha}},
    {"class_number_not_a_number_leaves_it_and_ends_the_edit", {alpha}, "Alpha\n3\nabc\n",
     title_prompt + found(alpha) + "请输入现编号:" + go_on + choose, std::vector<book>{alpha}},
    {"price_too_large_leaves_it", {alpha}, "Alpha\n6\n1e999\n0\n", title_prompt + found(alpha) + "请输入现价格:" + go_on,
     std::vector<book>{alpha}},
    {"continue_answer_not_a_number_goes_on_to_the_field_choice", {alpha}, "Alpha\n1\nOmega\ngo\n",
     title_prompt + found(alpha) + "请输入现书名:" + go_on + choose, std::vector<book>{with_title(alpha, "Omega")}},
    {"lowest_slot_is_edited", {alpha, alpha_by_bob}, "Alpha\n2\nZed\n0\n",
     title_prompt + found(alpha) + "请输入现作者:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.author = "Zed"; }), alpha_by_bob}},
    {"deleted_book_is_not_edited", {deleted(alpha), alpha_by_bob}, "Alpha\n5\n1900\n0\n",
     title_prompt + found(alpha_by_bob) + "请输入现出版时间:" + go_on,
     std::vector<book>{deleted(alpha), changed(alpha_by_bob, [](book& b) { b.time = "1900"; })}},
    {"new_title_may_equal_another", {alpha, beta}, "Beta\n1\nAlpha\n0\n", title_prompt + found(beta) + "请输入现书名:" + go_on,
     std::vector<book>{alpha, with_title(beta, "Alpha")}},
    {"found_after_misses", {alpha}, "Nope\n2\nStill\n7\nAlpha\n0\n0\n",
     title_prompt + not_found + leave_question + again_prompt + not_found + leave_question + again_prompt +
         found(alpha) + "输入错误!" + go_on,
     std::vector<book>{alpha}},
    {"leave_answer_not_a_number_is_the_next_title", {alpha}, "Nope\nAlpha\n0\n0\n",
     title_prompt + not_found + leave_question + again_prompt + found(alpha) + "输入错误!" + go_on,
     std::vector<book>{alpha}},
    {"give_up_writes_nothing", {alpha}, "Nope\n1\n", title_prompt + not_found + leave_question + giving_up,
     std::nullopt, 1000},
    {"wrong_field_then_zero_still_writes", {alpha}, "Alpha\n8\n0\n", title_prompt + found(alpha) + "输入错误!" + go_on,
     std::vector<book>{alpha}},
    // The end of the input: what was typed before it is saved.
    {"end_of_input_at_the_title", {alpha}, "", title_prompt, std::nullopt},
    {"end_of_input_at_the_leave_question", {alpha}, "Nope\n", title_prompt + not_found + leave_question,
     std::nullopt},
    {"end_of_input_at_the_field_choice", {alpha}, "Alpha\n", title_prompt + found(alpha), std::vector<book>{alpha}},
    {"end_of_input_at_a_new_text", {alpha}, "Alpha\n1\n", title_prompt + found(alpha) + "请输入现书名:",
     std::vector<book>{alpha}},
    {"end_of_input_at_a_new_number", {alpha}, "Alpha\n3\n", title_prompt + found(alpha) + "请输入现编号:",
     std::vector<book>{alpha}},
    {"end_of_input_at_the_continue_question", {alpha}, "Alpha\n6\n2\n",
     title_prompt + found(alpha) + "请输入现价格:" + go_on,
     std::vector<book>{changed(alpha, [](book& b) { b.price = 2; })}},
};

class Modification : public DialogueSession, public ::testing::WithParamInterface<modification_case> {};

TEST_P(Modification, Session) {
    const modification_case& c = GetParam();
    put_table(c.before);
    EXPECT_EQ(run(modify, c.input), c.output);
    // An edit neither adds nor removes a slot, and a book marked deleted still counts.
    EXPECT_EQ(count, static_cast<int>(c.before.size()));
    // Without `after` there must be no file at all, which tells giving up from saving an unchanged
    // table.
    if (c.after) EXPECT_EQ(data_file(), images(*c.after));
    else EXPECT_EQ(data_file(), std::nullopt);
    EXPECT_EQ(test_console::slept_ms(), c.ms_slept);
}

INSTANTIATE_NAMED_CASES(Dialogues, Modification, modification_cases);

TEST_F(DialogueSession, GivingUpLeavesTheTableAsItWas) {
    put_table({alpha, beta});
    book_information before[3];
    // Books start at info[1], so three elements cover slot 0 and both books. Comparing raw bytes
    // catches a change in any field, flags included.
    std::memcpy(before, info, sizeof before);
    test_console::reset("Nope\n1\n");
    EXPECT_FALSE(modify_without_saving());
    EXPECT_EQ(std::memcmp(before, info, sizeof before), 0);
}

TEST_F(DialogueSession, ModificationKeepsTheFlagsAndTheSlot) {
    put_table({alpha});
    // Set by hand after put_table, so that the check below fails if the edit resets the record's
    // flags instead of touching the title alone.
    info[1].FLAG = 4;
    test_console::reset("Alpha\n1\nOmega\n0\n");
    // Calls the dialogue without the saving step around it: true says that there is something to
    // save, false that the user gave up.
    EXPECT_TRUE(modify_without_saving());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(info[1].FLAG, 4);
    EXPECT_EQ(info[1].flag3, 1);
    EXPECT_STREQ(info[1].book_name, "Omega");
    EXPECT_EQ(data_file(), std::nullopt) << "the dialogue alone writes nothing";
}

TEST_F(DialogueSession, NewTextReplacesTheWholeField) {
    put_table({with_title(alpha, "Averylongoldtitle")});
    run(modify, "Averylongoldtitle\n1\nNew\n0\n");
    // The explicit length compares all 22 bytes, 3 of text and 19 zeros. A plain string comparison
    // would stop at the first zero and miss a remainder such as "ylongoldtitle" behind it.
    EXPECT_EQ(std::string(info[1].book_name, 22), std::string("New") + std::string(19, '\0'));
}

// Every prefix of a modification: the dialogue returns; once the book was found the table is written,
// with as much of the new title as was typed.
TEST_F(DialogueSession, EndOfInputAnywhereStoresOnlyWhatWasTyped) {
    std::string input = "Alpha\n1\nOmega\n0\n";
    // This is also the shortest cut that finds the book: the five bytes of "Alpha" count as a
    // title even without their line end.
    std::size_t old_title_typed = input.find('\n');
    std::size_t new_title = input.find("Omega");
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " bytes");
        // A file left from the round before could hold the same books and hide that this round
        // wrote nothing.
        std::filesystem::remove("bookinformation");
        put_table({alpha});
        run(modify, input.substr(0, cut));
        if (cut < old_title_typed) {  // not found: given up at the end
            EXPECT_EQ(data_file(), std::nullopt);
            continue;
        }
        // The new title starts at byte 8, so up to that cut the old one stays. A cut of 10 gives
        // "Om"; from 13 on the minimum holds the length at 5, which leaves out the line end and
        // the answer after it.
        std::string title = cut <= new_title ? "Alpha" : input.substr(new_title, std::min<std::size_t>(cut - new_title, 5));
        EXPECT_EQ(data_file(), images({with_title(alpha, title)}));
    }
}

}  // namespace
