/*
 * Makes variants of test books and the texts a dialogue takes and shows for them, with the price
 * as typed kept apart from the price as shown.
 */
#include "support/books.h"

#include <utility>

book deleted(book b) {
    b.flag3 = 0;
    return b;
}

book with_title(book b, std::string title) {
    b.title = std::move(title);
    return b;
}

std::string typed(const book& b) {
    return b.title + "\n" + b.author + "\n" + std::to_string(b.class_number) + "\n" + b.press + "\n" + b.time + "\n" +
           b.typed_price + "\n";
}

std::string typed(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += typed(b);
    return all;
}

std::string four_digits(int number) {
    // Widened before negating, since the lowest int has no positive counterpart.
    std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
    // The sign takes one of the four places: 7 gives 0007, -5 gives -005.
    std::size_t width = number < 0 ? 3 : 4;
    while (digits.size() < width) digits = "0" + digits;
    return number < 0 ? "-" + digits : digits;
}

std::string block(const book& b, bool padded) {
    return "书名:" + b.title + "\n作者:" + b.author + "\n分类号:" +
           (padded ? four_digits(b.class_number) : std::to_string(b.class_number)) + "\n出版单位:" + b.press +
           "\n出版时间:" + b.time + "\n价格:" + b.shown_price + "\n\n";
}
