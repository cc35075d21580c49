#include "store/book_table.h"
#include "store/data_file.h"
#include "support/dialogue_session.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
        clear_book_table();
        write_file_bytes("bookinformation", c.content);
        load();
        EXPECT_EQ(count, c.expected_count);
        EXPECT_EQ(info[c.expected_count + 1].book_name[0], '\0');  // nothing of a partial record is taken
    }
    EXPECT_STREQ(info[2].book_name, "B");
    EXPECT_EQ(info[2].list_number, 2);
    EXPECT_EQ(info[2].flag3, 0);  // deleted records are loaded and counted like any other
}

TEST_F(DataFile, TakesAtMost999Records) {
    std::string content;
    for (int k = 1; k <= 1005; ++k) content += record_bytes("T", k, 1);
    write_file_bytes("bookinformation", content);
    load();
    EXPECT_EQ(count, 999);
    EXPECT_EQ(info[999].list_number, 999);
}

TEST_F(DataFile, UnterminatedTextIsCutTo21Bytes) {
    std::string record = record_bytes("", 7, 1);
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
    EXPECT_EQ(read_file_bytes("bookinformation"), content.substr(0, 224));
    save(0);
    EXPECT_EQ(read_file_bytes("bookinformation"), "");
    EXPECT_EQ(count, 3);  // saving never changes the table
    EXPECT_EQ(test_console::output(), "");  // a save that works says nothing
    EXPECT_FALSE(file_exists("bookinformation.tmp"));
}

TEST_F(DataFile, SaveCreatesAMissingFile) {
    load();
    save(0);
    EXPECT_TRUE(file_exists("bookinformation"));
    EXPECT_EQ(read_file_bytes("bookinformation"), "");
}

TEST_F(DataFile, SaveNeverWritesMoreThanTheTableHolds) {
    write_file_bytes("bookinformation", record_bytes("A", 1, 1));
    load();
    save(5);
    EXPECT_EQ(read_file_bytes("bookinformation").size(), 112u);
}

}  // namespace
