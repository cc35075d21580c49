// What the dialogue tests share: books as a user types and sees them, the bytes the screen and the data
// file must then hold (written out here on their own, not by the code under test), and a fixture that runs
// one dialogue over scripted input in a folder of its own.
#pragma once

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct book {
    std::string title;
    std::string author;
    int class_number = 0;
    std::string press;
    std::string time;
    std::string typed_price;  // as typed at the price prompt
    double price = 0;
    std::string shown_price;  // as every listing shows it
    int flag3 = 1;
};

book deleted(book b);
book with_title(book b, std::string title);

// The six answers of the entry dialogue, one a line.
std::string typed(const book& b);
std::string typed(const std::vector<book>& books);

// The six prompts of one book as the entry dialogue writes them.
// Inline, so that each file that builds its table of cases from them before main has them made first.
inline const std::string book_prompts = "请输入书名:请输入作者:请输入分类号:请输入出版单位:请输入出版时间:请输入价格:";
inline const std::string pause_text = "请按任意键继续. . .\n";

// The display block; `padded` is the title search's class number of at least four digits.
std::string block(const book& b, bool padded = false);
// "0042", "-007", "12345": at least four digits with leading zeros, a minus sign taking one of them.
std::string four_digits(int number);

// The 112-byte stored image, from the record's offsets.
std::string image(const book& b);
std::string images(const std::vector<book>& books);

// Puts the books into slots 1 to size and sets `count`.
void put_table(const std::vector<book>& books);

class DialogueSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types `input` into `operation` and gives back all it wrote, a form feed for each clear.
    std::string run(void (*operation)(), std::string_view input);

    // The data file's bytes, or nothing when there is none.
    std::optional<std::string> data_file() const;

    scratch_folder folder_;
    std::filesystem::path previous_;
};
