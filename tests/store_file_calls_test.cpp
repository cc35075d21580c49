// The store over failing file calls, made to fail in-process by swapping an entry of its table: the
// save's failures (a full disk, a file-size limit, an input/output error at the flush, the close or the
// rename), the reads that fail, the lock another process holds or that cannot be taken. Each says its
// line, keeps the old file and the table, and leaves no temporary file; and no call of the store sets a
// signal's disposition.
#include "console/console.h"
#include "login/password_setting.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"
#include "store/file_calls.h"
#include "support/dialogue_session.h"
#include "support/swapped_file_call.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const file_calls_table& platform_calls = platform_file_calls;

const std::string old_content = std::string(112, '\x01') + std::string(112, '\x02');

void fill_table(int books) {
    clear_book_table();
    for (int slot = 1; slot <= books; ++slot) {
        std::snprintf(info[slot].book_name, sizeof info[slot].book_name, "Book%d", slot);
        info[slot].list_number = slot;
        info[slot].flag3 = 1;
    }
    count = books;
}

std::vector<std::string> names_here() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

template <int code>
system_error failing_rename(const path_char*, const path_char*) {
    return code;
}

using FileCalls = fresh_catalogue;

// The status a program's end gives, where `run` ends it; -1 where it returns.
int exit_status_of(void (*run)()) {
    try {
        run();
    } catch (const test_console::program_ended& ended) {
        return ended.status;
    }
    return -1;
}

// The programs' save (key 1, 5, 6, 7 and ostrel's loop alike) over a call that fails.
template <class Call>
void check_failed_save(Call file_calls_table::*entry, Call fault, const char* reason) {
    write_file_bytes("bookinformation", old_content);
    fill_table(999);
    const book_information before = info[500];
    test_console::reset("k");
    {
        swapped_file_call<Call> swapped(entry, fault);
        save(999);
    }
    out_flush();
    EXPECT_EQ(test_console::output(),
              std::string("保存失败：") + reason + "，图书信息仍在内存中。\n" + "请按任意键继续. . .\n");
    EXPECT_TRUE(test_console::unread_input().empty()) << "the line waits for a key";
    EXPECT_EQ(read_file_bytes("bookinformation"), old_content);
    EXPECT_EQ(names_here(), std::vector<std::string>{"bookinformation"}) << "a temporary file stayed";
    EXPECT_EQ(count, 999);
    EXPECT_EQ(std::memcmp(&before, &info[500], sizeof before), 0);
}

TEST_F(FileCalls, AFailedSaveSaysWhyAndKeepsTheOldFileAndTheTable) {
    const struct {
        const char* name;
        void (*run)();
    } cases[] = {
        {"full disk", [] { check_failed_save(&file_calls_table::write, failing_write<ENOSPC>, "磁盘空间不足"); }},
        {"quota", [] { check_failed_save(&file_calls_table::write, failing_write<EDQUOT>, "磁盘空间不足"); }},
        {"file-size limit", [] { check_failed_save(&file_calls_table::write, failing_write<EFBIG>, "文件超出大小限制"); }},
        {"a write that takes nothing", [] { check_failed_save(&file_calls_table::write, write_taking_nothing, "磁盘空间不足"); }},
        {"input/output error at the flush", [] { check_failed_save(&file_calls_table::flush, failing_flush<EIO>, "无法写入数据文件"); }},
        {"full disk found by the flush", [] { check_failed_save(&file_calls_table::flush, failing_flush<ENOSPC>, "磁盘空间不足"); }},
        {"input/output error at the close", [] { check_failed_save(&file_calls_table::close, failing_close<EIO>, "无法写入数据文件"); }},
        {"read-only file system at the rename", [] { check_failed_save(&file_calls_table::rename, failing_rename<EROFS>, "没有写入权限"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// A write that takes a few bytes at a time, as a pipe or a signal may leave it.
transfer write_seven_bytes(native_file file, const unsigned char* data, std::size_t size) {
    return platform_calls.write(file, data, std::min<std::size_t>(size, 7));
}
// A read that gives five bytes at a time.
transfer read_five_bytes(native_file file, unsigned char* data, std::size_t size) {
    return platform_calls.read(file, data, std::min<std::size_t>(size, 5));
}

TEST_F(FileCalls, ShortWritesAndReadsStillMoveTheWholeFile) {
    fill_table(999);
    std::string saved;
    {
        swapped_file_call<decltype(file_calls_table::write)> swapped(&file_calls_table::write, write_seven_bytes);
        ASSERT_EQ(save_catalogue(999), file_error::none);
    }
    saved = read_file_bytes("bookinformation");
    ASSERT_EQ(saved.size(), 999u * 112);
    const book_information last = info[999];
    clear_book_table();
    {
        swapped_file_call<decltype(file_calls_table::read)> swapped(&file_calls_table::read, read_five_bytes);
        EXPECT_EQ(load_catalogue().error, file_error::none);
    }
    EXPECT_EQ(count, 999);
    EXPECT_STREQ(info[999].book_name, last.book_name);
    EXPECT_EQ(info[999].list_number, 999);
    EXPECT_EQ(names_here(), std::vector<std::string>{"bookinformation"});
}

// A read error after the first `good_reads` reads.
int good_reads = 0;
transfer read_failing_later(native_file file, unsigned char* data, std::size_t size) {
    if (good_reads-- > 0) return platform_calls.read(file, data, std::min<std::size_t>(size, 112));
    return {0, EIO};
}

TEST_F(FileCalls, AReadErrorStopsTheProgramBeforeItsWelcome) {
    for (int reads_before : {0, 3}) {
        SCOPED_TRACE(reads_before);
        write_file_bytes("bookinformation", old_content + old_content + old_content);
        clear_book_table();
        test_console::reset("");
        good_reads = reads_before;
        swapped_file_call<decltype(file_calls_table::read)> swapped(&file_calls_table::read, read_failing_later);
        EXPECT_EQ(exit_status_of(load), 1);
        EXPECT_EQ(test_console::error_output(), "无法读取数据文件 bookinformation：读取时出错，程序结束。\n");
        EXPECT_EQ(test_console::output(), "");
        EXPECT_EQ(count, 0) << "nothing of a file read in part is taken";
        EXPECT_EQ(info[1].list_number, 0) << "no slot keeps a record of it";
        EXPECT_EQ(info[1].book_name[0], '\0');
        EXPECT_EQ(read_file_bytes("bookinformation"), old_content + old_content + old_content);
    }
}

TEST_F(FileCalls, APasswordSettingThatCannotBeReadStopsTheProgram) {
    ASSERT_EQ(save_password_setting("abcdef"), file_error::none);
    const std::string setting = read_file_bytes(password_file_name);
    test_console::reset("");
    good_reads = 0;
    swapped_file_call<decltype(file_calls_table::read)> swapped(&file_calls_table::read, read_failing_later);
    EXPECT_EQ(exit_status_of(load_password_setting_or_exit), 1);
    EXPECT_EQ(test_console::error_output(), std::string("无法读取密码设置文件 ") + password_file_name + "，程序结束。\n");
    EXPECT_EQ(read_file_bytes(password_file_name), setting);
}

const char killed_save[] = "bookinformation.save-Ab12Cd";

TEST_F(FileCalls, ALockThatCannotBeTakenStopsTheProgramAndTouchesNothing) {
    const struct {
        const char* name;
        system_error (*lock)(native_file);
        lock_state state;
        std::string line;
    } cases[] = {
        {"held by another process", refused_lock<EWOULDBLOCK>, lock_state::busy,
         "数据文件 bookinformation 已在另一个程序中打开，程序结束。\n"},
        {"no locks on this file system", refused_lock<ENOLCK>, lock_state::failed,
         "无法锁定数据文件 bookinformation：无法写入数据文件，程序结束。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_bytes("bookinformation", old_content);
        write_file_bytes(killed_save, "what a killed save left");
        swapped_file_call<decltype(file_calls_table::lock)> swapped(&file_calls_table::lock, c.lock);
        EXPECT_EQ(lock_catalogue().state, c.state);
        test_console::reset("");
        EXPECT_EQ(exit_status_of([] { lock_data_file_or_exit(data_file_path(), data_file_path()); }), 1);
        EXPECT_EQ(test_console::error_output(), c.line);
        EXPECT_EQ(test_console::output(), "");
        EXPECT_EQ(read_file_bytes("bookinformation"), old_content);
        // Without the lock another program may be saving: nothing of the saves' is removed.
        EXPECT_EQ(read_file_bytes(killed_save), "what a killed save left");
    }
}

TEST_F(FileCalls, ALockHeldOnceIsNotAskedForAgainAndClearsWhatKilledSavesLeft) {
    write_file_bytes("bookinformation", old_content);
    write_file_bytes(killed_save, "what a killed save left");
    lock_calls = 0;
    swapped_file_call<decltype(file_calls_table::lock)> swapped(&file_calls_table::lock, counted_lock);
    EXPECT_EQ(lock_catalogue().state, lock_state::held);
    EXPECT_EQ(lock_calls, 1);
    EXPECT_FALSE(file_exists(killed_save));
    // Taken again in this process: held already, and the system is not asked (it would refuse a second
    // lock of this process's own file).
    EXPECT_EQ(lock_catalogue().state, lock_state::held);
    EXPECT_EQ(lock_calls, 1);
    EXPECT_EQ(read_file_bytes("bookinformation"), old_content);
}

// A signal's disposition is the program's, set once at its start: the store's calls leave them as they are.
void store_calls_under_default_signals() {
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    const unsigned char bytes[] = "some bytes";
    bool written = replace_whole_file("bookinformation", bytes) == file_error::none &&
                   write_whole_output("books.csv", bytes).error == file_error::none &&
                   write_standard_output(bytes) == file_error::none;
    struct sigaction size_limit {};
    struct sigaction broken_pipe {};
    sigaction(SIGXFSZ, nullptr, &size_limit);
    sigaction(SIGPIPE, nullptr, &broken_pipe);
    bool left_alone = size_limit.sa_handler == SIG_DFL && broken_pipe.sa_handler == SIG_DFL;
    std::fprintf(stderr, "written %d, dispositions left alone %d\n", written, left_alone);
    std::_Exit(written && left_alone ? 0 : 1);
}

TEST_F(FileCalls, TheStoreSetsNoSignalDisposition) {
    EXPECT_EXIT(store_calls_under_default_signals(), ::testing::ExitedWithCode(0), "written 1, dispositions left alone 1");
}

}  // namespace
