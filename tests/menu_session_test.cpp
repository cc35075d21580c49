// vandrel run as a user runs it: piped keys, the screen bytes it writes, how it ends.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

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
    program_run run = run_program(program, "", folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, menu_screen());
    EXPECT_EQ(run.errors, "");
}

TEST(MenuSession, KeysWithoutAnActionOnlyRedrawTheMenu) {
    scratch_folder folder;
    // a letter, '0', '9', Enter, Esc, and the two codes of an arrow key
    std::string keys = "a09\r\n\x1b\xe0H";
    program_run run = run_program(program, keys, folder.path());
    EXPECT_EQ(run.status, 0);
    std::string expected;
    for (std::size_t k = 0; k <= keys.size(); ++k) expected += menu_screen();
    EXPECT_EQ(run.output, expected);
}

TEST(MenuSession, EndOfInputEndsTheProgramWritingNothing) {
    scratch_folder folder;
    program_run run = run_program(program, "", folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(file_exists(folder.file("bookinformation")));
}

TEST(MenuSession, AUtf8LocaleGetsTheMenuInUtf8) {
    scratch_folder folder;
    program_run run = run_program(program, "", folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, gbk_to_utf8(menu_screen()));
    EXPECT_NE(run.output.find(reinterpret_cast<const char*>(u8"图\t 书\t 信")), std::string::npos);
}

TEST(MenuSession, OtherLocalesPassGbkUnchanged) {
    scratch_folder folder;
    for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LANG="}) {
        program_run run = run_program(program, "", folder.path(), {locale});
        EXPECT_EQ(run.output, menu_screen()) << locale;
    }
}

}  // namespace
