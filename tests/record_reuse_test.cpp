// The entry prompts and the display block over a record of another layout, linked without the book table
// or the data file: an edition with a table of its own can type and show its books through them.
#include "operations/record_dialogues.h"
#include "support/test_console.h"

#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The six data fields and nothing else.
struct six_fields_only {
    char book_name[22];
    char book_author[22];
    int list_number;
    char Press[22];
    char time_publish[22];
    double price;
};

TEST(RecordReuse, SixFieldsOfAnotherRecordAreTypedAndShown) {
    // The braces zero every field, so one that read_book never reaches keeps a known value.
    six_fields_only book{};
    // Seven lines answer six prompts: "x" is refused as a class number and -7 answers the repeated
    // question.
    test_console::reset("红楼梦\n曹雪芹\nx\n-7\n人民文学出版社\n1982年\n3.55e1\n");
    ASSERT_TRUE(read_book(book));
    EXPECT_STREQ(book.book_name, "红楼梦");
    EXPECT_STREQ(book.book_author, "曹雪芹");
    EXPECT_EQ(book.list_number, -7);
    EXPECT_STREQ(book.Press, "人民文学出版社");
    EXPECT_STREQ(book.time_publish, "1982年");
    // 3.55e1 shows that exponent form is taken; 35.5 has an exact binary form, so plain equality
    // is enough.
    EXPECT_EQ(book.price, 35.5);
    show_record_block(book, class_number_format::plain);
    show_record_block(book, class_number_format::four_digits);
    out_flush();
    const std::string shown_plain = "书名:红楼梦\n作者:曹雪芹\n分类号:-7\n出版单位:人民文学出版社\n出版时间:1982年\n价格:35.500000\n\n";
    // The sign counts towards the four places, so -7 becomes -007 and not -0007.
    const std::string shown_padded = "书名:红楼梦\n作者:曹雪芹\n分类号:-007\n出版单位:人民文学出版社\n出版时间:1982年\n价格:35.500000\n\n";
    EXPECT_EQ(test_console::output(),
              "请输入书名:请输入作者:请输入分类号:输入错误请重新输入:请输入出版单位:请输入出版时间:请输入价格:" +
                  shown_plain + shown_padded);
}

TEST(RecordReuse, BookCutOffByTheEndOfInput) {
    six_fields_only book{};
    test_console::reset("Title\nAuthor\n");
    // Input ends at the third prompt: the two texts already typed stay in the record, and the
    // class number keeps its initial zero.
    EXPECT_FALSE(read_book(book));
    EXPECT_STREQ(book.book_name, "Title");
    EXPECT_EQ(book.list_number, 0);
}

TEST(RecordReuse, CountWithAnotherLimitAndNegativeAsZero) {
    const std::string prompt = "请输入录入的图书的数量:";
    struct {
        const char* input;
        negative_count negatives;
        // Empty when the input ended before a count was accepted, which differs from an accepted
        // count of 0.
        std::optional<int> books;
        std::string output;
    } cases[] = {
        {"99\n", negative_count::refused, 99, prompt + "\n\n"},
        {"100\n5\n", negative_count::refused, 5, prompt + "最多还能录入99本图书，请重新输入:\n\n"},
        {"-4\n", negative_count::as_zero, 0, prompt + "\n\n"},
        {"-4\n", negative_count::refused, std::nullopt, prompt + "输入错误请重新输入:"},
        {"", negative_count::as_zero, std::nullopt, prompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        test_console::reset(c.input);
        // The limit itself is allowed: 99 passes and 100 is asked again. With negatives refused,
        // -4 is asked again too, and the input then runs out.
        EXPECT_EQ(ask_book_count(99, c.negatives), c.books);
        out_flush();
        // An accepted count is followed by two line ends; when the input runs out, the output
        // stops right after the last prompt.
        EXPECT_EQ(test_console::output(), c.output);
    }
}

}  // namespace
