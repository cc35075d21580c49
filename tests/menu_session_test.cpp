// vandrel run as a user runs it: piped keys, the screen bytes it writes, how it ends.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <sys/stat.h>

namespace {

const std::string program = VANDREL_PROGRAM;

// The menu screen as it must stand, written out independently of the program: a clear, then twelve lines.
std::string menu_screen() {
    std::string rule(120, '*');
    std::string screen = "\f";
    screen += rule + "\n";
    screen += "\t\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统\n";
    screen += "\n" + std::string(24, ' ') + "\t\t\t 请按键 1-7 选择实现功能\n\n";
    screen += std::string(26, ' ') + "\t\t\t1.录入图书信息\n\n";
    const char* items[] = {"2.浏览图书信息", "3.按书名查询", "4.按作者名查询", "5.按编号排序",
                           "6.图书信息的删除", "7.图书信息的修改", "8.退出系统"};
    for (const char* item : items) screen += std::string(27, ' ') + "\t\t\t" + item + "\n\n";
    screen += rule + "\n";
    return screen;
}

// What stands before the first menu: the greeting (colours write nothing off a terminal), then the login
// with the default password typed and its screen cleared.
const std::string default_password = "123456";
std::string opening() {
    std::string screen = "\n\n\n\n\n   \t\t 欢";
    for (const char* character : {"迎", "来", "到", "图", "书", "信", "息", "管", "理", "系", "统"})
        screen += std::string("\t ") + character;
    screen += "\n";
    screen += "\f     请登录\n     请输入六位数密码：******\n     登录成功\n     请稍后.........\f";
    return screen;
}

std::string gbk_to_utf8(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string out(gbk.size() * 2, '\0');
    char* in = const_cast<char*>(gbk.data());
    std::size_t in_left = gbk.size();
    char* target = out.data();
    std::size_t out_left = out.size();
    iconv(cd, &in, &in_left, &target, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

TEST(MenuSession, ScreenIsTheMenuByteForByte) {
    scratch_folder folder;
    program_run run = run_program(program, default_password, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, opening() + menu_screen());
    EXPECT_EQ(run.errors, "");
}

TEST(MenuSession, KeysWithoutAnActionOnlyRedrawTheMenu) {
    scratch_folder folder;
    // a letter, '0', '9', Enter, Esc, and the two codes of an arrow key
    std::string keys = "a09\r\n\x1b\xe0H";
    program_run run = run_program(program, default_password + keys, folder.path());
    EXPECT_EQ(run.status, 0);
    std::string expected = opening();
    for (std::size_t k = 0; k <= keys.size(); ++k) expected += menu_screen();
    EXPECT_EQ(run.output, expected);
}

TEST(MenuSession, EndOfInputEndsTheProgramWritingNothing) {
    scratch_folder folder;
    program_run run = run_program(program, default_password, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(file_exists(folder.file("bookinformation")));
}

TEST(MenuSession, EndOfInputBeforeTheLoginIsDoneNeverReachesTheMenu) {
    scratch_folder folder;
    for (const char* keys : {"", "123", "654321"}) {
        program_run run = run_program(program, keys, folder.path());
        EXPECT_EQ(run.status, 1) << keys;
        EXPECT_TRUE(run.output.starts_with(opening().substr(0, opening().find("******")))) << keys;
        EXPECT_EQ(run.output.find("8.退出系统"), std::string::npos) << keys;
    }
}

TEST(MenuSession, KeyEightPlaysTheFarewellAndWritesNothing) {
    scratch_folder folder;
    std::string books(112 * 2, '\0');
    books[0] = 'A';
    books[112] = 'B';
    write_file_bytes(folder.file("bookinformation"), books);
    struct stat before {};
    ASSERT_EQ(stat(folder.file("bookinformation").c_str(), &before), 0);

    program_run run = run_program(program, default_password + "8" + "2", folder.path());
    EXPECT_EQ(run.status, 0);
    std::string farewell = "\f\n\n\n\t\t\t\t感\t谢\t你\t的\t使\t用\t！\n\n\n\n\n\n\n\n\t\t\t\t\t\t\t\t\t\t-";
    ASSERT_TRUE(run.output.starts_with(opening() + menu_screen() + farewell));
    std::string credit = run.output.substr(opening().size() + menu_screen().size() + farewell.size());
    EXPECT_FALSE(credit.empty());
    EXPECT_EQ(credit.find_first_of("\n\f"), std::string::npos);  // the program ends on the credit line: no key after '8' is read

    struct stat after {};
    ASSERT_EQ(stat(folder.file("bookinformation").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a save would have put a new file in its place
    EXPECT_EQ(read_file_bytes(folder.file("bookinformation")), books);
    EXPECT_FALSE(file_exists(folder.file("bookinformation.tmp")));
}

TEST(MenuSession, AUtf8LocaleGetsTheMenuInUtf8) {
    scratch_folder folder;
    program_run run = run_program(program, default_password, folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, gbk_to_utf8(opening() + menu_screen()));
    EXPECT_NE(run.output.find(reinterpret_cast<const char*>(u8"图\t 书\t 信")), std::string::npos);
}

TEST(MenuSession, OtherLocalesPassGbkUnchanged) {
    scratch_folder folder;
    for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LANG="}) {
        program_run run = run_program(program, default_password, folder.path(), {locale});
        EXPECT_EQ(run.output, opening() + menu_screen()) << locale;
    }
}

}  // namespace
