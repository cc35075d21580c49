// A save that cannot be done keeps the old file and the table, and says so in one line.
#include "console/console.h"
#include "store/book_table.h"
#include "store/data_file.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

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

// Runs in a child process, so that its limits and its user stay there; the exit code tells the result.
void save_and_check(const std::string& folder) {
    test_console::reset("");
    fill_table(999);
    book_information before = info[500];
    save(999);
    out_flush();
    std::string output = test_console::output();
    bool message = output.rfind("保存失败：", 0) == 0 && output.find('\n') == output.size() - 1;
    bool old_file_kept = read_file_bytes(folder + "/bookinformation") == old_content;
    bool no_temporary = !file_exists(folder + "/bookinformation.tmp");
    bool table_kept = count == 999 && std::memcmp(&before, &info[500], sizeof before) == 0;
    std::fprintf(stderr, "message %d, old file kept %d, no temporary %d, table kept %d\n", message, old_file_kept,
                 no_temporary, table_kept);
    std::_Exit(message && old_file_kept && no_temporary && table_kept ? 0 : 1);
}

void save_under_a_size_limit(const std::string& folder) {
    std::filesystem::current_path(folder);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    save_and_check(folder);
}

void save_as_an_ordinary_user(const std::string& folder) {
    std::filesystem::current_path(folder);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);  // root writes anywhere
    save_and_check(folder);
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
