// Data files the program never wrote: too short, cut inside a record, as full as the table, texts
// without their zero byte, odd flags. Each is loaded, listed, searched, sorted and saved by the store's
// rules, and (in the sanitized build) without a byte read or written out of bounds.
#include "console/console.h"
#include "operations/catalogue_file.h"
#include "operations/operations.h"
#include "store/book_table.h"
#include "support/dialogue_session.h"
#include "support/named_cases.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string file_of(const std::vector<stored_record>& books) {
    std::string bytes;
    for (const stored_record& book : books) bytes += image_of(book);
    return bytes;
}

// What a text field holds once loaded: at most 21 bytes, up to the first zero byte.
std::string kept(const std::string& text) {
    std::string cut = text.substr(0, 21);
    return cut.substr(0, cut.find('\0'));
}

// The record as the program writes it back: texts ended within the field, padding 0, the rest unchanged.
stored_record written_back(stored_record book) {
    book.book_name = kept(book.book_name);
    book.book_author = kept(book.book_author);
    book.Press = kept(book.Press);
    book.time_publish = kept(book.time_publish);
    book.padding = 0;
    return book;
}

std::string display_block(const stored_record& book) {
    char block[512];
    std::snprintf(block, sizeof block, "书名:%s\n作者:%s\n分类号:%d\n出版单位:%s\n出版时间:%s\n价格:%lf\n\n",
                  kept(book.book_name).c_str(), kept(book.book_author).c_str(), book.list_number,
                  kept(book.Press).c_str(), kept(book.time_publish).c_str(), book.price);
    return block;
}

std::vector<stored_record> numbered(int books) {
    std::vector<stored_record> made;
    for (int k = 1; k <= books; ++k) made.push_back({"Book" + std::to_string(k), "Author", 1000 - k});
    return made;
}

struct bad_file {
    const char* name;
    std::vector<stored_record> records;  // the whole records of the file
    std::string tail;             // bytes after them: a partial record
};


std::vector<bad_file> bad_files() {
    const std::string long_text(30, 'L');  // fills its 22 bytes with no zero byte
    std::vector<bad_file> files = {
        {"empty", {}, ""},
        {"one_byte", {}, "\x01"},
        {"partial_last_record", {{"First", "A", 3}, {"Second", "B", 1}}, image_of({"Third", "C", 2}).substr(0, 111)},
        {"the_fullest_table", numbered(999), image_of({"Partial", "P", 1}).substr(0, 60)},
        {"unterminated_texts",
         {{long_text, long_text, 5, long_text, long_text}, {"红楼梦红楼梦红楼梦红楼梦", "曹雪芹", 4}, {"Plain", "A", 6}},
         ""},
        {"odd_flags",
         {{"Two", "A", 9, "P", "T", 1, 2}, {"Live", "A", 8}, {"MinusOne", "A", 7, "P", "T", 1, -1},
          {"Zero", "A", 6, "P", "T", 1, 0}, {"Big", "A", 5, "P", "T", 1, 0x7fffffff}, {"Live2", "A", 4},
          {"Flagged", "A", 3, "P", "T", 1, 1, -1, 0xff}},
         ""},
    };
    return files;
}

class BadFile : public fresh_catalogue, public ::testing::WithParamInterface<bad_file> {
protected:
    void SetUp() override {
        fresh_catalogue::SetUp();
        const bad_file& file = GetParam();
        write_file_bytes("bookinformation", file_of(file.records) + file.tail);
        for (std::size_t k = 0; k < file.records.size(); ++k) loaded_.push_back(file.records[k]);
        for (std::size_t k = 0; k < loaded_.size(); ++k)
            if (loaded_[k].flag3 == 1) live_.push_back(static_cast<int>(k + 1));
        load();
    }

    std::string written_file() const {
        std::vector<stored_record> back;
        for (const stored_record& book : loaded_) back.push_back(written_back(book));
        return file_of(back);
    }

    std::vector<stored_record> loaded_;  // the records the table must hold, slot k + 1 for loaded_[k]
    std::vector<int> live_;       // their slots whose flag3 is 1
};

TEST_P(BadFile, LoadsTheWholeRecordsUpToTheTablesCapacity) {
    ASSERT_EQ(count, static_cast<int>(loaded_.size()));
    for (std::size_t k = 0; k < loaded_.size(); ++k) {
        const book_information& book = info[k + 1];
        ASSERT_NE(std::memchr(book.book_name, '\0', 22), nullptr);
        ASSERT_NE(std::memchr(book.time_publish, '\0', 22), nullptr);
        EXPECT_EQ(book.book_name, kept(loaded_[k].book_name)) << "slot " << k + 1;
        EXPECT_EQ(book.book_author, kept(loaded_[k].book_author));
        EXPECT_EQ(book.Press, kept(loaded_[k].Press));
        EXPECT_EQ(book.time_publish, kept(loaded_[k].time_publish));
        EXPECT_EQ(book.flag3, loaded_[k].flag3);
        EXPECT_EQ(book.FLAG, loaded_[k].FLAG);
    }
}

TEST_P(BadFile, ListsExactlyTheLiveBooks) {
    show(count);
    out_flush();
    std::string expected;
    for (int slot : live_) expected += display_block(loaded_[slot - 1]);
    EXPECT_EQ(test_console::output(), expected);
}

TEST_P(BadFile, SearchesFindTheLiveBooksByTheirKeptTitles) {
    for (int slot : live_) {
        std::string title = kept(loaded_[slot - 1].book_name);
        int first_with_title = slot;
        for (int other : live_)
            if (other < first_with_title && kept(loaded_[other - 1].book_name) == title) first_with_title = other;
        EXPECT_EQ(find_bookname(title.c_str()), first_with_title) << title;
    }
    for (std::size_t k = 0; k < loaded_.size(); ++k) {
        const stored_record& book = loaded_[k];
        if (book.flag3 != 1) {
            EXPECT_EQ(find_bookname(kept(book.book_name).c_str()), 0) << "not live: " << book.book_name;
        }
        // A text longer than its field is kept cut, so the whole of it finds nothing.
        if (book.book_author.size() > 21) {
            EXPECT_EQ(find_bookauthor(book.book_author.c_str()), 0);
        }
    }
}

TEST_P(BadFile, SavesTheLoadedRecordsBack) {
    save(count);
    EXPECT_TRUE(read_file_bytes("bookinformation") == written_file());
    clear_book_table();
    load();
    EXPECT_EQ(count, static_cast<int>(loaded_.size()));
}

TEST_P(BadFile, SortsTheLiveBooksAndSavesOnlyThem) {
    int slots = count;
    sort(count);
    EXPECT_EQ(count, slots);
    std::vector<stored_record> sorted;
    for (int slot : live_) sorted.push_back(written_back(loaded_[slot - 1]));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const stored_record& a, const stored_record& b) { return a.list_number < b.list_number; });
    for (stored_record& book : sorted) {
        book.flag3 = 1;
        book.FLAG = 0;  // the sort builds each record afresh from its six data fields
    }
    EXPECT_TRUE(read_file_bytes("bookinformation") == file_of(sorted));
    for (int slot = static_cast<int>(sorted.size()) + 1; slot <= count; ++slot) EXPECT_NE(info[slot].flag3, 1);
}

INSTANTIATE_NAMED_CASES(Store, BadFile, bad_files());

}  // namespace
