// Books as a user types and sees them, and a few that the tests type, store and expect to see. What the
// screen must show is written out here on its own, not by the code under test.
#pragma once

#include <string>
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

inline const book alpha{"Alpha", "Ann", 42, "PressA", "2001-05", "35.5", 35.5, "35.500000"};
inline const book beta{"Beta", "Bob", 7, "PressB", "2002", "12", 12, "12.000000"};
inline const book gamma_book{"Gamma", "Cy", -7, "PressC", "1999", "3.55e1", 35.5, "35.500000"};
inline const book delta{"Delta", "Ann", 12345, "PressD", "2010", ".25", 0.25, "0.250000"};
inline const book chinese{"红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", "59.7", 59.7, "59.700000"};
