/*
 * Runs the catalogue's load and save on real files in the working folder and compares the table
 * and the file's bytes. A test writes bookinformation, calls load() or load_catalogue(), then
 * reads count and the slots of info, which start at 1; the saving tests go on to save(n) and read
 * the file back. The table, count and the data file's name are process-wide state, so cases run in
 * a loop clear the table before they load. load_catalogue() returns a failure as a value, while
 * load() turns it into a line on standard error and exit status 1.
 */
#include "operations/catalogue_file.h"
#include "store/book_table.h"
#include "support/dialogue_session.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives one record of 112 bytes, with the fields not named here left at their defaults. A flag3 of
// 0 makes it a deleted book.
std::string record_bytes(const char* title, int class_number, int flag3) {
    return image_of({.book_name = title, .list_number = class_number, .flag3 = flag3});
}

using DataFile = fresh_catalogue;

TEST_F(DataFile, MissingFileIsAnEmptyCatalogue) {
    load();
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(file_exists("bookinformation"));
}

TEST_F(DataFile, LoadsWholeRecordsAndIgnoresAPartialOne) {
    struct {
        const char* name;
        std::string content;
        int expected_count;
    } cases[] = {
        {"empty", "", 0},
        {"one byte", "x", 0},
        {"one record", record_bytes("A", 1, 1), 1},
        {"two and a partial", record_bytes("A", 1, 1) + record_bytes("B", 2, 0) + std::string(50, 'z'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table outlives a case: without this, a slot filled by an earlier case could pass for
        // one filled from this file.
        clear_book_table();
        write_file_bytes("bookinformation", c.content);
        load();
        EXPECT_EQ(count, c.expected_count);
        // The first slot past the loaded records is count + 1, so slot 3 for two records and 50
        // stray bytes.
        EXPECT_EQ(info[c.expected_count + 1].book_name[0], '\0');  // nothing of a partial record is taken
    }
    // These checks read the table as the last case left it, so the case with two records has to
    // stay last.
    EXPECT_STREQ(info[2].book_name, "B");
    EXPECT_EQ(info[2].list_number, 2);
    EXPECT_EQ(info[2].flag3, 0);  // deleted records are loaded and counted like any other
}

std::string numbered_records(int records) {
    std::string content;
    // The list number equals the slot the record lands in, so slot 999 holding 999 shows that the
    // last record arrived in its place.
    for (int k = 1; k <= records; ++k) content += record_bytes("T", k, 1);
    return content;
}

TEST_F(DataFile, MoreRecordsThanTheTableHoldsAreRefusedWholeNeverCut) {
    struct {
        const char* name;
        std::string content;
        file_error error;
        // Whole records in the file, counted even when it is refused: 1500 * 112 + 1 bytes give
        // 1500. The tail of 111 bytes in the first case is the longest that is still no record.
        std::uint64_t records;
    } cases[] = {
        {"999 records and a partial one", numbered_records(999) + std::string(111, 'z'), file_error::none, 999},
        {"1000 records", numbered_records(1000), file_error::too_large, 1000},
        {"1500 records and a partial one", numbered_records(1500) + "z", file_error::too_large, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_book_table();
        write_file_bytes("bookinformation", c.content);
        catalogue_load loaded = load_catalogue();
        EXPECT_EQ(loaded.error, c.error);
        EXPECT_EQ(loaded.records, c.records);
        EXPECT_EQ(count, c.error == file_error::none ? 999 : 0);
        // Looks at the last slot as well, since count alone would not show records copied into the
        // table before a refusal.
        EXPECT_EQ(info[999].list_number, c.error == file_error::none ? 999 : 0);
        EXPECT_EQ(test_console::output(), "");  // loading itself says nothing
        EXPECT_EQ(read_file_bytes("bookinformation"), c.content);
    }
}

TEST_F(DataFile, TheProgramsLoadSaysWhyAndEndsWithStatusOne) {
    struct {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing. They return void, which
        // ASSERT_EQ needs in the function that uses it.
        void (*make)();
        std::string line;
    } cases[] = {
        {"1000 records", [] { write_file_bytes("bookinformation", numbered_records(1000)); },
         "数据文件 bookinformation 有 1000 条记录，超过上限 999 条，程序结束。\n"},
        {"a folder", [] { std::filesystem::create_directory("bookinformation"); },
         "无法读取数据文件 bookinformation：不是普通文件，程序结束。\n"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("bookinformation", 0644), 0); },
         "无法读取数据文件 bookinformation：不是普通文件，程序结束。\n"},
        {"a link to nothing", [] { std::filesystem::create_symlink("elsewhere/gone", "bookinformation"); },
         "无法读取数据文件 bookinformation：链接指向的文件不存在，程序结束。\n"},
        {"a device", [] { std::filesystem::create_symlink("/dev/zero", "bookinformation"); },
         "无法读取数据文件 bookinformation：不是普通文件，程序结束。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a folder, a FIFO or a link under this name. For a link,
        // remove_all takes away the link and not its target, so /dev/zero is not touched.
        std::filesystem::remove_all("bookinformation");
        clear_book_table();
        test_console::reset("");
        c.make();
        // Stays -1 if load() returns normally, which tells that apart from an end with a status.
        int status = -1;
        try {
            load();
        } catch (const test_console::program_ended& ended) {
            status = ended.status;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(test_console::error_output(), c.line);
        EXPECT_EQ(test_console::output(), "");  // the screen stays the program's, the line goes to standard error
        EXPECT_EQ(count, 0);
    }
}

TEST_F(DataFile, ACallerMayNameTheFile) {
    std::filesystem::create_directory("elsewhere");
    write_file_bytes("elsewhere/books", record_bytes("A", 1, 1) + record_bytes("B", 2, 1));
    use_data_file("elsewhere/books");
    EXPECT_STREQ(data_file_path(), "elsewhere/books");
    catalogue_load loaded = load_catalogue();
    file_lock lock = lock_catalogue();
    // Writes the first of the two loaded books while the lock is still in scope; count stays 2, as
    // checked below.
    save(1);
    // The name set above outlasts this test's calls, so the default goes back before the test
    // ends.
    use_data_file(default_data_file_name);
    EXPECT_EQ(loaded.error, file_error::none);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lock.state, lock_state::held);
    EXPECT_TRUE(file_exists("elsewhere/books.lock"));
    EXPECT_EQ(read_file_bytes("elsewhere/books"), record_bytes("A", 1, 1));
    EXPECT_FALSE(file_exists("bookinformation"));
}

TEST_F(DataFile, UnterminatedTextIsCutTo21Bytes) {
    std::string record = record_bytes("", 7, 1);
    // Each field has 22 bytes, so 44 fill both and stop right before the list number at offset 44,
    // which must still read 7. Loading keeps 21 letters and ends the text in the 22nd byte.
    std::memset(&record[0], 'N', 44);  // title and author without a zero byte
    write_file_bytes("bookinformation", record);
    load();
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(info[1].book_name), std::string(21, 'N'));
    EXPECT_EQ(std::string(info[1].book_author), std::string(21, 'N'));
    EXPECT_EQ(info[1].list_number, 7);
}

TEST_F(DataFile, SaveWritesSlotsOneToNInOrder) {
    std::string content = record_bytes("A", 1, 1) + record_bytes("B", 2, 0) + record_bytes("C", 3, 1);
    write_file_bytes("bookinformation", content);
    load();
    save(count);
    EXPECT_EQ(read_file_bytes("bookinformation"), content);
    save(2);
    // Two records of 112 bytes: a shorter save leaves no tail of the longer file behind.
    EXPECT_EQ(read_file_bytes("bookinformation"), content.substr(0, 224));
    save(0);
    EXPECT_EQ(read_file_bytes("bookinformation"), "");
    EXPECT_EQ(count, 3);  // saving never changes the table
    EXPECT_EQ(test_console::output(), "");  // a save that works says nothing
    std::vector<std::string> names;  // no temporary file stays behind
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"bookinformation"});
}

TEST_F(DataFile, SaveCreatesAMissingFile) {
    load();
    // Saving no books still makes a file of zero bytes, where loading alone made none.
    save(0);
    EXPECT_TRUE(file_exists("bookinformation"));
    EXPECT_EQ(read_file_bytes("bookinformation"), "");
}

TEST_F(DataFile, SaveNeverWritesMoreThanTheTableHolds) {
    write_file_bytes("bookinformation", record_bytes("A", 1, 1));
    load();
    // Asks for five slots with one book loaded: the file gets 112 bytes, not 560.
    save(5);
    EXPECT_EQ(read_file_bytes("bookinformation").size(), 112u);
}

}  // namespace
