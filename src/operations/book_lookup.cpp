#include "operations/book_lookup.h"

#include "console/console.h"
#include "store/book_table.h"
#include "text/gbk.h"
#include "text/text_match.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace {

bool matches_text(const book_information& book, const void* text) {
    return book_matches(book, *static_cast<const std::string_view*>(text));
}

constexpr int table_fields = csv_fields;
constexpr int gap = 2;  // blanks between two columns
constexpr bool is_number_column(int field) { return field == 2 || field == 5; }

// One row of the table: the six fields as GBK text.
struct table_row {
    std::array<std::string_view, table_fields> fields;
    char class_number[16];
    char price[32];
};

table_row row_of(const book_information& book) {
    table_row row;
    std::snprintf(row.class_number, sizeof row.class_number, "%d", book.list_number);
    // The price as the CSV writes it: the shortest form that reads back as the same number.
    std::to_chars_result written = std::to_chars(row.price, row.price + sizeof row.price - 1, book.price);
    *written.ptr = '\0';
    row.fields = {field_text(book.book_name), field_text(book.book_author), row.class_number,
                  field_text(book.Press),     field_text(book.time_publish), row.price};
    return row;
}

// The columns a GBK text takes: a two-byte character two, as a Chinese terminal shows it.
int columns_of(std::string_view gbk) { return static_cast<int>(gbk.size()); }

// The longest beginning of `text` in whole characters that takes at most `width` columns.
std::string_view cut_to(std::string_view text, int width) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at + bad_gbk_width(text.data() + at, text.size() - at);
        if (static_cast<int>(next) > width) break;
        at = next;
    }
    return text.substr(0, at);
}

void show_cell(std::string_view text, int width, bool right, bool last) {
    std::string_view shown = columns_of(text) > width ? cut_to(text, width - 1) : text;
    bool cut = shown.size() < text.size();
    int pad = width - columns_of(shown) - (cut ? 1 : 0);
    if (right) out_repeat(' ', pad);
    out_stored_text(shown);
    if (cut) out_putchar('~');  // more of the text than the window has room for
    if (!right && !last) out_repeat(' ', pad);
    if (!last) out_repeat(' ', gap);
}

void show_table(std::string_view text, int columns, int found) {
    std::array<int, table_fields> widths{};
    for (int field = 0; field < table_fields; ++field)
        widths[static_cast<std::size_t>(field)] = columns_of(csv_field_names[static_cast<std::size_t>(field)]);
    for (int slot = 1; slot <= count; ++slot) {
        if (!is_live(info[slot]) || !book_matches(info[slot], text)) continue;
        table_row row = row_of(info[slot]);
        for (int field = 0; field < table_fields; ++field)
            widths[static_cast<std::size_t>(field)] =
                std::max(widths[static_cast<std::size_t>(field)], columns_of(row.fields[static_cast<std::size_t>(field)]));
    }
    // Too wide for the window: the widest text column gives up a column at a time, down to its header's width.
    auto total = [&] {
        int sum = gap * (table_fields - 1);
        for (int width : widths) sum += width;
        return sum;
    };
    while (total() >= columns) {
        int widest = -1;
        for (int field = 0; field < table_fields; ++field) {
            auto k = static_cast<std::size_t>(field);
            if (is_number_column(field) || widths[k] <= columns_of(csv_field_names[k])) continue;
            if (widest < 0 || widths[k] > widths[static_cast<std::size_t>(widest)]) widest = field;
        }
        if (widest < 0) break;  // a window narrower than the headers: the lines wrap
        --widths[static_cast<std::size_t>(widest)];
    }
    for (int field = 0; field < table_fields; ++field) {
        auto k = static_cast<std::size_t>(field);
        show_cell(csv_field_names[k], widths[k], is_number_column(field), field + 1 == table_fields);
    }
    out_putchar('\n');
    for (int slot = 1; slot <= count; ++slot) {
        if (!is_live(info[slot]) || !book_matches(info[slot], text)) continue;
        table_row row = row_of(info[slot]);
        for (int field = 0; field < table_fields; ++field) {
            auto k = static_cast<std::size_t>(field);
            show_cell(row.fields[k], widths[k], is_number_column(field), field + 1 == table_fields);
        }
        out_putchar('\n');
    }
    out_printf("找到%d本图书。\n", found);
}

}  // namespace

bool book_matches(const book_information& book, std::string_view text) {
    return text_matches(field_text(book.book_name), text) || text_matches(field_text(book.book_author), text) ||
           text_matches(field_text(book.Press), text);
}

lookup_outcome show_found_books(std::string_view text, csv_encoding encoding, bool byte_order_mark, bool as_table,
                                int columns) {
    lookup_outcome outcome;
    for (int slot = 1; slot <= count; ++slot)
        if (is_live(info[slot]) && book_matches(info[slot], text)) ++outcome.books;
    if (as_table) {
        if (outcome.books > 0) show_table(text, columns, outcome.books);
        return outcome;
    }
    csv_text csv = export_csv(encoding, byte_order_mark, matches_text, &text);
    outcome.error = write_standard_output(csv.bytes);
    return outcome;
}
