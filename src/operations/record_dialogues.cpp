/*
 * Asks for a book count until one is accepted or the input ends, reads a price in a single try,
 * and prints labelled stored text.
 */
#include "operations/record_dialogues.h"

#include <cmath>

std::optional<int> ask_book_count(int most, negative_count negatives) {
    out_text("请输入录入的图书的数量:");
    for (;;) {
        int typed = 0;
        read_result result = read_int(typed);
        if (result == read_result::end) return std::nullopt;
        // Done before the range test: with `as_zero`, -3 becomes 0 and is accepted; otherwise it
        // falls through to the error prompt.
        if (result == read_result::ok && typed < 0 && negatives == negative_count::as_zero) typed = 0;
        if (result == read_result::ok && typed >= 0 && typed <= most) {
            out_puts("\n");
            return typed;
        }
        if (result == read_result::ok && typed > most)
            out_printf("最多还能录入%d本图书，请重新输入:", most);
        else
            out_text("输入错误请重新输入:");
        discard_input();  // the refused line is not read again as the answer
    }
}

read_result read_price(double& price) {
    double typed = 0;
    read_result result = read_double(typed);
    if (result != read_result::ok) return result;
    // `price` is assigned only after this test, so a refused value leaves it unchanged.
    if (!std::isfinite(typed)) return read_result::no_number;
    price = typed;
    return read_result::ok;
}

void show_text_line(std::string_view label, std::string_view text) {
    out_text(label);
    out_stored_text(text);
    out_putchar('\n');
}
