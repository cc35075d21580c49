/*
 * Prints one book as six labelled lines and an empty line, taking the fields as separate values so
 * that the caller's record type does not matter.
 */
#include "operations/record_display.h"

#include "console/console.h"

void show_text_line(const char* label, std::string_view text) {
    out_text(label);
    out_text(text);
    out_putchar('\n');
}

void show_record_fields(std::string_view book_name, std::string_view book_author, int list_number,
                        std::string_view Press, std::string_view time_publish, double price,
                        class_number_format format) {
    show_text_line("书名:", book_name);
    show_text_line("作者:", book_author);
    // The width pads but does not cut: 42 prints as 0042, 12345 stays whole.
    out_printf(format == class_number_format::four_digits ? "分类号:%04d\n" : "分类号:%d\n", list_number);
    show_text_line("出版单位:", Press);
    show_text_line("出版时间:", time_publish);
    out_printf("价格:%lf\n\n", price);
}
