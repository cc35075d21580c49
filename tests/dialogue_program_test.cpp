// The dialogues in the built vandrel, run as a user runs it: each change survives a restart, the books
// coming back from the data file exactly.
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string program = VANDREL_PROGRAM;

// Every session opens with the default password, typed as six keys.
const std::string login_keys = "123456";

// The screens once the login was done: [0] the greeting, [1] the first menu, and so on. The login's own
// screen and the blank one it leaves are left out.
std::vector<std::string> screens_after_login(const std::string& output) {
    std::vector<std::string> all = screens(output);
    if (all.size() >= 3) all.erase(all.begin() + 1, all.begin() + 3);
    return all;
}

class ProgramSession : public ::testing::Test {
protected:
    program_run start(const std::string& input) {
        program_run run = run_program(program, login_keys + input, folder_.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        return run;
    }
    std::string data_file() const { return read_file_bytes(folder_.file("bookinformation")); }
    void put_data_file(const std::vector<book>& books) { write_file_bytes(folder_.file("bookinformation"), images(books)); }
    // A fresh start that lists the books (key '2', then a key for the pause).
    std::string listed_after_restart() {
        std::vector<std::string> shown = screens_after_login(start("2k").output);
        return shown.size() > 2 ? shown[2] : "";
    }

    scratch_folder folder_;
};

TEST_F(ProgramSession, EnteredBooksComeBack) {
    start("1" "2\n" + typed(alpha) + typed(chinese));
    EXPECT_EQ(data_file(), images({alpha, chinese}));
    EXPECT_EQ(listed_after_restart(), listing({alpha, chinese}));
}

TEST_F(ProgramSession, DeletedBookStaysInTheFileAndOutOfTheList) {
    put_data_file({alpha, beta, gamma_book});
    start("6" "1\nBeta\n1\n0\n");
    EXPECT_EQ(data_file(), images({alpha, deleted(beta), gamma_book}));
    EXPECT_EQ(listed_after_restart(), listing({alpha, gamma_book}));
}

TEST_F(ProgramSession, SortedFileHoldsTheLiveBooksAndEntryGoesBehindThem) {
    put_data_file({alpha, deleted(beta), gamma_book, deleted(delta), chinese});
    std::vector<std::string> shown = screens_after_login(start("5k").output);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown[2], listing({gamma_book, chinese, alpha}));
    EXPECT_EQ(data_file(), images({gamma_book, chinese, alpha}));
    // The next start counts three books, so a new one lands in slot 4.
    start("1" "1\n" + typed(beta));
    EXPECT_EQ(data_file(), images({gamma_book, chinese, alpha, beta}));
    EXPECT_EQ(listed_after_restart(), listing({gamma_book, chinese, alpha, beta}));
}

TEST_F(ProgramSession, ChangedFieldComesBack) {
    put_data_file({alpha, beta});
    start("7" "Beta\n6\n8.5\n1\n3\n77\n0\n");
    book changed = beta;
    changed.price = 8.5;
    changed.shown_price = "8.500000";
    changed.class_number = 77;
    EXPECT_EQ(data_file(), images({alpha, changed}));
    std::vector<std::string> shown = screens_after_login(start("3" "Beta\nk").output);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown[2], "请输入书名:" + block(changed, true) + pause_text);
}

TEST_F(ProgramSession, GivingUpTheModificationWritesNothing) {
    put_data_file({alpha});
    start("7" "Nope\n1\n");
    EXPECT_EQ(data_file(), images({alpha}));
    start("7" "Nope\n1\n");
    EXPECT_EQ(data_file(), images({alpha}));
}

TEST_F(ProgramSession, EndOfInputInsideAnEntryKeepsTheWholeBooks) {
    start("1" "2\n" + typed(alpha) + "Beta\nBob\n");
    EXPECT_EQ(data_file(), images({alpha}));
}

TEST_F(ProgramSession, MenuComesBackAfterEachDialogue) {
    put_data_file({alpha});
    // entry of none, list, both searches, sort, a deletion left at once, a modification given up
    program_run run = start("1" "0\n" "2k" "3" "Alpha\nk" "4" "Ann\nk" "5k" "6" "1\nNope\n0\n" "7" "Nope\n1\n");
    std::vector<std::string> shown = screens_after_login(run.output);
    ASSERT_EQ(shown.size(), 16u);
    for (int menu : {1, 3, 5, 7, 9, 11, 13, 15}) EXPECT_EQ(shown[menu], shown[1]) << menu;
    EXPECT_EQ(shown[2], "请输入录入的图书的数量:\n\n");
    EXPECT_EQ(shown[4], listing({alpha}));
    EXPECT_EQ(shown[6], "请输入书名:" + block(alpha, true) + pause_text);
    EXPECT_EQ(shown[8], "请输入作者名:" + block(alpha) + pause_text);
    EXPECT_EQ(shown[10], listing({alpha}));
}

TEST_F(ProgramSession, Utf8TerminalStoresTypedChineseAsGbk) {
    program_run run = run_program(program,
                                  login_keys + "1" "1\n" + std::string(reinterpret_cast<const char*>(u8"红楼梦\n曹雪芹\n1\n人民文学出版社\n1982年\n59.7\n")),
                                  folder_.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(data_file(), images({chinese}));
}

}  // namespace
