// The three earlier editions run as a user runs them: their menus, what each writes to its data file, and
// the data file that the full program and the second edition share.
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/run_program.h"
#include "support/screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string vandrel = VANDREL_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;
const std::string pellory = PELLORY_PROGRAM;
const std::string brinnet = BRINNET_PROGRAM;

const std::string prototype_file = reinterpret_cast<const char*>(u8"图书信息管理系统.txt");

// --- the screens, written out independently of the programs ---------------------------------------------------

std::string item_lines(const char* item_six) {
    std::string lines = std::string(26, ' ') + "\t\t\t1.录入图书信息\n\n";
    for (const char* item : {"2.浏览图书信息", "3.按书名查询", "4.按作者名查询", "5.按编号排序", item_six, "7.图书信息的修改"})
        lines += std::string(27, ' ') + "\t\t\t" + item + "\n\n";
    return lines;
}

std::string full_menu() {
    std::string rule(120, '*');
    return "\f" + rule + "\n" + "\t\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统\n" + "\n" + std::string(24, ' ') +
           "\t\t\t 请按键 1-7 选择实现功能\n\n" + item_lines("6.图书信息的删除") + std::string(27, ' ') +
           "\t\t\t8.退出系统\n\n" + rule + "\n";
}

std::string pellory_menu() {
    return "\f\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统\n" + std::string("\n") + std::string(23, ' ') +
           "\t\t\t\t 请按键 1-7 选择实现功能\n\n" + item_lines("6.图书信息的删除");
}

std::string brinnet_menu() {
    return "\f\n" + std::string(26, ' ') + "\t\t\t请按键1-7选择实现功能\n\n" + item_lines("6.图书信息的插入");
}

// The greeting, with or without a blank after each tab.
std::string greeting(bool blank_after_tabs) {
    std::string blank = blank_after_tabs ? " " : "";
    std::string text = "\n\n\n\n\n   \t\t" + blank + "欢";
    for (const char* character : {"迎", "来", "到", "图", "书", "信", "息", "管", "理", "系", "统"})
        text += "\t" + blank + character;
    return text + "\n";
}

class Edition : public ::testing::Test {
protected:
    program_run start(const std::string& program, const std::string& input) {
        program_run run = run_program(program, input, folder_.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        return run;
    }
    std::string file(const std::string& name) const { return read_file_bytes(folder_.file(name)); }
    bool exists(const std::string& name) const { return file_exists(folder_.file(name)); }
    void put_data_file(const std::vector<book>& books) { write_file_bytes(folder_.file("bookinformation"), images(books)); }

    scratch_folder folder_;
};

// --- the menus ---------------------------------------------------------------------------------------------

TEST_F(Edition, EachMenuByteForByte) {
    EXPECT_EQ(start(ostrel, "").output, greeting(true) + full_menu());
    EXPECT_EQ(start(pellory, "").output, greeting(true) + pellory_menu() + pellory_menu());
    EXPECT_EQ(start(brinnet, "").output, greeting(false) + brinnet_menu() + brinnet_menu());
}

TEST_F(Edition, KeysWithoutAnActionOnlyRedrawTheMenu) {
    // '8' and '9' are no keys of pellory or brinnet; neither are Enter and Esc. brinnet does nothing on 3 to 7.
    std::string redraws;
    for (int k = 0; k < 4; ++k) redraws += pellory_menu();
    EXPECT_EQ(start(pellory, "89\r\x1b").output, greeting(true) + pellory_menu() + pellory_menu() + redraws);
    redraws.clear();
    for (int k = 0; k < 9; ++k) redraws += brinnet_menu();
    EXPECT_EQ(start(brinnet, "345678\r\x1b" "9").output, greeting(false) + brinnet_menu() + brinnet_menu() + redraws);
    EXPECT_FALSE(exists(prototype_file));
}

// --- ostrel ------------------------------------------------------------------------------------------------

TEST_F(Edition, OstrelKeepsEverySlotAfterASortWhereVandrelKeepsTheLiveBooks) {
    const std::vector<book> table{alpha, deleted(beta), gamma_book, deleted(delta), chinese};
    const std::vector<book> sorted_live{gamma_book, chinese, alpha};

    put_data_file(table);
    std::vector<std::string> shown = screens(start(ostrel, "5k").output);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown[2], listing(sorted_live));
    // The slots above the live books keep what they held, not live: the moved books and the deleted ones.
    std::vector<book> ostrel_file{gamma_book, chinese, alpha, deleted(delta), deleted(chinese)};
    EXPECT_EQ(file("bookinformation"), images(ostrel_file));

    std::string from_ostrel = file("bookinformation");
    put_data_file(table);
    start(vandrel, "123456" "5k");
    std::string from_vandrel = file("bookinformation");
    EXPECT_EQ(from_vandrel, images(sorted_live));

    // Either program lists the same books from either file.
    for (const std::string& content : {from_ostrel, from_vandrel}) {
        write_file_bytes(folder_.file("bookinformation"), content);
        EXPECT_EQ(screens(start(ostrel, "2k").output)[2], listing(sorted_live));
        EXPECT_EQ(screens(start(vandrel, "123456" "2k").output)[4], listing(sorted_live));
    }
}

TEST_F(Edition, OstrelWritesTheFileWhenModificationIsGivenUp) {
    ASSERT_FALSE(exists("bookinformation"));
    std::vector<std::string> shown = screens(start(ostrel, "7" "Nope\n1\n").output);
    EXPECT_TRUE(exists("bookinformation"));
    EXPECT_EQ(file("bookinformation"), "");

    put_data_file({alpha, deleted(beta)});
    start(ostrel, "7" "Nope\n1\n");
    EXPECT_EQ(file("bookinformation"), images({alpha, deleted(beta)}));  // rewritten as it was
}

TEST_F(Edition, OstrelSavesAfterEntryAndDeletionLikeVandrel) {
    start(ostrel, "1" "2\n" + typed(alpha) + typed(beta) + "6" "1\nAlpha\n1\n0\n");
    EXPECT_EQ(file("bookinformation"), images({deleted(alpha), beta}));
}

TEST_F(Edition, AFileWrittenByEitherProgramOpensInTheOther) {
    start(vandrel, "123456" "1" "2\n" + typed(alpha) + typed(chinese));
    EXPECT_EQ(file("bookinformation"), images({alpha, chinese}));
    start(ostrel, "6" "1\nAlpha\n1\n0\n" "1" "1\n" + typed(beta));
    EXPECT_EQ(file("bookinformation"), images({deleted(alpha), chinese, beta}));
    EXPECT_EQ(screens(start(vandrel, "123456" "2k").output)[4], listing({chinese, beta}));
    start(vandrel, "123456" "7" "Beta\n3\n8\n0\n");
    book changed = beta;
    changed.class_number = 8;
    EXPECT_EQ(screens(start(ostrel, "2k").output)[2], listing({chinese, changed}));
}

// --- pellory -----------------------------------------------------------------------------------------------

TEST_F(Edition, PelloryKeepsBooksInMemoryOnly) {
    std::vector<std::string> shown =
        screens(start(pellory, "1" "3\n" + typed(alpha) + typed(beta) + typed(gamma_book) + "5" "2k").output);
    // [1], [2] the two menus of the start, [3] the entry, [4] the menu, [5] the menu at once after the sort,
    // [6] the list, [7] the menu.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ("\f" + shown[4], pellory_menu());
    EXPECT_EQ("\f" + shown[5], pellory_menu());
    EXPECT_EQ(shown[6], listing({gamma_book, beta, alpha}));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));

    // A fresh start is empty again.
    shown = screens(start(pellory, "2k" "3" "Alpha\nk").output);
    EXPECT_EQ(shown[3], pause_text);
    EXPECT_EQ(shown[5], "请输入书名:没有找到该书籍\n" + pause_text);
}

TEST_F(Edition, PelloryDeletesAndChangesWithoutWriting) {
    std::vector<std::string> shown = screens(start(pellory, "1" "2\n" + typed(alpha) + typed(beta) +
                                                                "6" "1\nAlpha\n1\n0\n" "7" "Beta\n6\n8.5\n0\n" "2k")
                                                  .output);
    book changed = beta;
    changed.price = 8.5;
    changed.shown_price = "8.500000";
    EXPECT_EQ(shown[shown.size() - 2], listing({changed}));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(Edition, PelloryHoldsAtMost98Books) {
    std::string input = "1" "99\n" "98\n";
    for (int k = 0; k < 98; ++k) input += typed(alpha);
    input += "1" "1\n";
    program_run run = start(pellory, input);
    EXPECT_NE(run.output.find("最多还能录入98本图书，请重新输入:"), std::string::npos);
    EXPECT_NE(run.output.find("最多还能录入0本图书，请重新输入:"), std::string::npos);
}

// --- brinnet -----------------------------------------------------------------------------------------------

TEST_F(Edition, BrinnetWritesTheWholeCatalogueAfterEveryBook) {
    program_in_progress run(brinnet, folder_.path());
    run.type("1" "3\n" + typed(alpha));
    ASSERT_TRUE(run.wait_for("请输入书名:", 2));
    // After the first book: three records, the first as typed, the other two zero bytes.
    EXPECT_EQ(file(prototype_file), prototype_images({alpha}) + std::string(208, '\0'));
    run.type(typed(beta) + typed(gamma_book));
    ASSERT_TRUE(run.wait_for(book_prompts, 3));
    run.type("2");
    ASSERT_TRUE(run.wait_for("请按任意键继续"));  // the pause's line end comes with the key
    EXPECT_EQ(file(prototype_file), prototype_images({alpha, beta, gamma_book}));
    EXPECT_EQ(file(prototype_file).size(), 312u);
    EXPECT_EQ(run.finish(), 0);
    std::vector<std::string> shown = screens(run.output());
    EXPECT_EQ(shown[shown.size() - 2], prototype_listing({alpha, beta, gamma_book}));  // before the last menu
}

TEST_F(Edition, BrinnetEntryReplacesTheCatalogue) {
    std::vector<std::string> shown =
        screens(start(brinnet, "1" "3\n" + typed(alpha) + typed(beta) + typed(gamma_book) + "1" "1\n" + typed(delta) + "2k").output);
    EXPECT_EQ(file(prototype_file), prototype_images({delta}));
    EXPECT_EQ(shown[shown.size() - 2], prototype_listing({delta}));
}

TEST_F(Edition, BrinnetCountsOfZeroOrBelowEnterNothing) {
    for (const char* count : {"0\n", "-3\n"}) {
        SCOPED_TRACE(count);
        std::vector<std::string> shown = screens(start(brinnet, std::string("1") + count + "2k").output);
        EXPECT_EQ(shown[3], "请输入录入的图书的数量:\n\n");
        EXPECT_EQ(shown[5], pause_text);
        EXPECT_FALSE(exists(prototype_file));
    }
    // Zero after an entry: nothing listed, nothing written; the earlier file stays.
    start(brinnet, "1" "1\n" + typed(alpha) + "1" "0\n");
    EXPECT_EQ(file(prototype_file), prototype_images({alpha}));
}

TEST_F(Edition, BrinnetRefusesCountsPastItsTable) {
    program_run run = start(brinnet, "1" "100\n" "abc\n" "1\n" + typed(beta));
    EXPECT_NE(run.output.find("请输入录入的图书的数量:最多还能录入99本图书，请重新输入:输入错误请重新输入:\n\n"),
              std::string::npos);
    EXPECT_EQ(file(prototype_file), prototype_images({beta}));
}

TEST_F(Edition, BrinnetKeepsTheBooksTypedWholeWhenTheInputEnds) {
    start(brinnet, "1" "3\n" + typed(alpha) + "Beta\nBob\n");
    EXPECT_EQ(file(prototype_file), prototype_images({alpha}));
    // Ended inside the first book: the entry has replaced the catalogue by none.
    start(brinnet, "1" "2\n" "Beta\nBob\n");
    EXPECT_TRUE(exists(prototype_file));
    EXPECT_EQ(file(prototype_file), "");
}

TEST_F(Edition, BrinnetKeepsItsFileWhenTheInputEndsAtTheCountOfTheNextEntry) {
    // No count was typed, so no entry began: the books of the earlier entry stay the catalogue.
    for (const char* ending : {"1", "1" " \n\n"}) {
        SCOPED_TRACE(ending);
        std::vector<std::string> shown = screens(start(brinnet, "1" "2\n" + typed(alpha) + typed(beta) + ending).output);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2], "请输入录入的图书的数量:");  // then the menu, and the end
        EXPECT_EQ(file(prototype_file), prototype_images({alpha, beta}));
    }
}

TEST_F(Edition, BrinnetEntryScreenByteForByte) {
    // Two books, the class number of the second typed wrong first: the prompts on one line each book, a
    // line end after each, and the menu again at once.
    std::vector<std::string> shown =
        screens(start(brinnet, "1" "2\n" + typed(alpha) + "Beta\nBob\nseven\n7\nPressB\n2002\n12\n").output);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3], "请输入录入的图书的数量:\n\n" + book_prompts + "\n" +
                            "请输入书名:请输入作者:请输入分类号:输入错误请重新输入:请输入出版单位:请输入出版时间:请输入价格:\n");
    EXPECT_EQ("\f" + shown[4], brinnet_menu());
    EXPECT_EQ(file(prototype_file), prototype_images({alpha, beta}));
}

TEST_F(Edition, BrinnetSaysSoWhenItsFileCannotBeWrittenAndGoesOn) {
    // A folder that is not empty cannot be replaced by the saved file.
    std::filesystem::create_directories(folder_.file(prototype_file + "/inside"));
    std::vector<std::string> shown = screens(start(brinnet, "1" "1\n" + typed(alpha) + "x" "2k").output);
    // The line stays until a key is pressed, before the menu clears the screen.
    EXPECT_TRUE(shown[3].ends_with("保存失败：无法写入数据文件，图书信息仍在内存中。\n" + pause_text)) << shown[3];
    EXPECT_EQ(shown[5], prototype_listing({alpha}));  // the book stays in the catalogue
    EXPECT_TRUE(std::filesystem::is_directory(folder_.file(prototype_file + "/inside")));
}

TEST_F(Edition, BrinnetStartsEmptyWhateverItsFileHolds) {
    write_file_bytes(folder_.file(prototype_file), prototype_images({alpha}));
    std::vector<std::string> shown = screens(start(brinnet, "2k").output);
    EXPECT_EQ(shown[3], pause_text);
}

}  // namespace
