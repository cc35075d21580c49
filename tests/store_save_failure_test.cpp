// A save that cannot be done keeps the old file and the table, and says so in one line.
#include "console/console.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const std::string old_content(3 * 112, '\x01');

void fill_table(int books) {
    clear_book_table();
    for (int slot = 1; slot <= books; ++slot) {
        std::strcpy(info[slot].book_name, "Book");
        info[slot].flag3 = 1;
    }
    count = books;
}

// Every name in the folder but the data file: what a failed save must not leave.
bool only_the_data_file(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "bookinformation") return false;
    return true;
}

// Runs in a child process, so that its limits and its user stay there; the exit code tells the result.
void save_and_check(const std::string& folder, const char* reason) {
    test_console::reset("k");
    fill_table(999);
    book_information before = info[500];
    save(999);
    out_flush();
    // The line stays on the screen until a key is pressed.
    bool message = test_console::output() ==
                   std::string("保存失败：") + reason + "，图书信息仍在内存中。\n" + "请按任意键继续. . .\n";
    bool key_taken = test_console::unread_input().empty();
    bool old_file_kept = read_file_bytes(folder + "/bookinformation") == old_content;
    bool nothing_left = only_the_data_file(folder);
    bool table_kept = count == 999 && std::memcmp(&before, &info[500], sizeof before) == 0;
    std::fprintf(stderr, "message %d, key taken %d, old file kept %d, nothing left %d, table kept %d\n", message,
                 key_taken, old_file_kept, nothing_left, table_kept);
    std::_Exit(message && key_taken && old_file_kept && nothing_left && table_kept ? 0 : 1);
}

void save_under_a_size_limit(const std::string& folder) {
    std::filesystem::current_path(folder);
    // As every program's start does: past the limit a write fails with EFBIG rather than ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    save_and_check(folder, "文件超出大小限制");
}

void save_as_an_ordinary_user(const std::string& folder) {
    std::filesystem::current_path(folder);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);  // root writes anywhere
    save_and_check(folder, "没有写入权限");
}

TEST(SaveFailure, UnderAFileSizeLimit) {
    scratch_folder folder;
    write_file_bytes(folder.file("bookinformation"), old_content);
    EXPECT_EXIT(save_under_a_size_limit(folder.path()), ::testing::ExitedWithCode(0), "");
}

TEST(SaveFailure, InAReadOnlyFolder) {
    scratch_folder folder;
    write_file_bytes(folder.file("bookinformation"), old_content);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    EXPECT_EXIT(save_as_an_ordinary_user(folder.path()), ::testing::ExitedWithCode(0), "");
}

TEST(SaveFailure, OverAFileTheUserMayNotWrite) {
    scratch_folder folder;
    write_file_bytes(folder.file("bookinformation"), old_content);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    std::filesystem::permissions(folder.file("bookinformation"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    EXPECT_EXIT(save_as_an_ordinary_user(folder.path()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
