// The programs and tools started with a standard stream closed, or with a screen that cannot be written:
// no file they open is ever read as the keyboard or written as the screen, and a screen that fails ends
// the program with a line on standard error and status 1, once what it had accepted is saved.
#include "support/books.h"
#include "support/named_cases.h"
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string vandrel = VANDREL_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;
const std::string pellory = PELLORY_PROGRAM;
const std::string brinnet = BRINNET_PROGRAM;
const std::string passwd = VANDREL_PASSWD_PROGRAM;
const std::string csv_tool = VANDREL_CSV_PROGRAM;

const std::string prototype_lock = reinterpret_cast<const char*>(u8"图书信息管理系统.txt.lock");
const std::string screen_full = "无法写入屏幕（标准输出）：磁盘空间不足，程序结束。\n";
const std::string screen_closed = "无法写入屏幕（标准输出）：读取的一方已关闭，程序结束。\n";

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stream_case {
    const char* name;
    std::string command;  // for bash -c: VANDREL, OSTREL, PELLORY, BRINNET, PASSWD, CSV stand for the programs
    int status;
    std::string errors;                 // standard error, whole
    std::vector<std::string> made{};    // the files the run may add to the folder (the lock files), empty
};

std::string with_programs(std::string command) {
    const std::pair<const char*, const std::string*> names[] = {{"VANDREL", &vandrel}, {"OSTREL", &ostrel},
                                                                {"PELLORY", &pellory}, {"BRINNET", &brinnet},
                                                                {"PASSWD", &passwd},   {"CSV", &csv_tool}};
    for (const auto& [word, program] : names)
        for (std::size_t at = command.find(word); at != std::string::npos; at = command.find(word, at))
            command.replace(at, std::string(word).size(), "'" + *program + "'");
    return command;
}

const stream_case stream_cases[] = {
    // Closed: the stream is /dev/null, and the lock file stays an empty file of its own.
    {"ostrel_screen_closed", "printf 8 | OSTREL >&-", 0, "", {"bookinformation.lock"}},
    {"ostrel_keyboard_closed", "OSTREL <&- > /dev/null", 0, "", {"bookinformation.lock"}},
    {"ostrel_both_closed", "OSTREL <&- >&-", 0, "", {"bookinformation.lock"}},
    {"ostrel_errors_closed", "printf 8 | OSTREL 2>&- > /dev/null", 0, "", {"bookinformation.lock"}},
    {"vandrel_screen_closed", "printf 1234568 | VANDREL >&-", 0, "", {"bookinformation.lock"}},
    {"vandrel_keyboard_closed", "VANDREL <&- > /dev/null", 1, "", {"bookinformation.lock"}},
    {"brinnet_screen_closed", "printf 2x | BRINNET >&-", 0, "", {prototype_lock}},
    {"pellory_keyboard_closed", "PELLORY <&- > /dev/null", 0, ""},
    {"passwd_keyboard_closed", "PASSWD <&- > /dev/null", 1, "", {"vandrel.passwd.lock"}},
    {"csv_screen_closed", "CSV export >&-", 0, ""},
    {"csv_keyboard_closed", "CSV import - <&-", 0, ""},
    // Failing: one line on standard error, status 1, nothing written.
    {"ostrel_screen_full", "printf 8 | OSTREL > /dev/full", 1, screen_full, {"bookinformation.lock"}},
    {"vandrel_screen_full", "printf 1234568 | VANDREL > /dev/full", 1, screen_full, {"bookinformation.lock"}},
    {"pellory_screen_full", "printf 2x | PELLORY > /dev/full", 1, screen_full},
    {"brinnet_screen_full", "printf 2x | BRINNET > /dev/full", 1, screen_full, {prototype_lock}},
    {"passwd_screen_full", "printf 'abcdef\\rabcdef\\r' | PASSWD > /dev/full", 1, screen_full, {"vandrel.passwd.lock"}},
    {"ostrel_screen_gone", "set -o pipefail; printf 8 | OSTREL | true", 1, screen_closed, {"bookinformation.lock"}},
    {"vandrel_screen_gone", "set -o pipefail; printf 1234568 | VANDREL | true", 1, screen_closed, {"bookinformation.lock"}},
};

class StandardStreams : public ::testing::TestWithParam<stream_case> {};

TEST_P(StandardStreams, LeaveEveryFileAsItWas) {
    const stream_case& c = GetParam();
    scratch_folder folder;
    const std::string catalogue = image(alpha) + image(beta);
    write_file_bytes(folder.file("bookinformation"), catalogue);
    std::vector<std::string> expected = names_in(folder.path());
    expected.insert(expected.end(), c.made.begin(), c.made.end());
    std::sort(expected.begin(), expected.end());

    program_run run = run_program("/bin/bash", {"-c", with_programs(c.command)}, "", folder.path());

    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(names_in(folder.path()), expected);
    EXPECT_EQ(read_file_bytes(folder.file("bookinformation")), catalogue);
    for (const std::string& made : c.made) EXPECT_EQ(read_file_bytes(folder.file(made)), "") << made;
}

INSTANTIATE_NAMED_CASES(Cases, StandardStreams, stream_cases);

// A lock file that holds keys (as one that was once a program's screen does) is never read as the keyboard.
TEST(ClosedKeyboard, IsNoLockFileEvenOneHoldingKeys) {
    scratch_folder folder;
    const std::string keys = "1" "1\n" + typed(alpha) + "8";
    write_file_bytes(folder.file("bookinformation.lock"), keys);
    program_run run = run_program("/bin/bash", {"-c", with_programs("OSTREL <&- > /dev/null")}, "", folder.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(file_exists(folder.file("bookinformation")));
    EXPECT_EQ(read_file_bytes(folder.file("bookinformation.lock")), keys);

    write_file_bytes(folder.file("vandrel.passwd.lock"), "abcdef\rabcdef\r");
    program_run password = run_program("/bin/bash", {"-c", with_programs("PASSWD <&- > /dev/null")}, "", folder.path());
    EXPECT_EQ(password.status, 1);
    EXPECT_FALSE(file_exists(folder.file("vandrel.passwd")));
}

// The screen's reader goes amid an entry of three books, two typed whole: the two are saved, and standard
// error says why the program ended and what it saved.
TEST(LostScreen, AmidAnEntryKeepsTheBooksAccepted) {
    for (const std::string* program : {&ostrel, &vandrel}) {
        SCOPED_TRACE(*program);
        scratch_folder folder;
        write_file_bytes(folder.file("bookinformation"), image(gamma_book));
        // Standard error to a file of its own; the program's output is the test's to read and close.
        write_file_bytes(folder.file("run"), "#!/bin/sh\nexec '" + *program + "' 2> errors\n");
        std::filesystem::permissions(folder.file("run"), std::filesystem::perms::owner_all);
        program_in_progress running(folder.file("run"), folder.path());
        if (program == &vandrel) {
            ASSERT_TRUE(running.wait_for("请输入六位数密码"));
            running.type("123456");
        }
        ASSERT_TRUE(running.wait_for("8.退出系统"));
        running.type("1" "3\n" + typed(alpha) + typed(beta));
        ASSERT_TRUE(running.wait_for("请输入书名:", 3));
        running.close_output();
        running.type("Half\n");  // the next prompt finds no reader
        EXPECT_EQ(running.finish(), 1);
        EXPECT_EQ(read_file_bytes(folder.file("errors")), screen_closed + "程序结束前已保存 3 本图书。\n");
        EXPECT_EQ(read_file_bytes(folder.file("bookinformation")), image(gamma_book) + image(alpha) + image(beta));
    }
}

}  // namespace
