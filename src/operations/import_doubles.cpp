/*
 * Compares the books of a checked import with the live catalogue and decides whether the import
 * may go on. Books and line numbers come from the last check as two parallel lists, so that check
 * has to run first. One pass counts the doubles and the count picks silence, refusal or a warning;
 * a second pass names the rows.
 */
#include "operations/import_doubles.h"

#include "console/console.h"
#include "store/book_table.h"
#include "store/csv_file.h"

#include <span>

namespace {

// The lines of the warning: its first line, the rows named, and the count of the rest.
constexpr int most_warning_lines = 20;

bool same_book(const book_information& a, const book_information& b) {
    return field_text(a.book_name) == field_text(b.book_name) && field_text(a.book_author) == field_text(b.book_author) &&
           a.list_number == b.list_number && field_text(a.Press) == field_text(b.Press) &&
           field_text(a.time_publish) == field_text(b.time_publish) && a.price == b.price;
}

bool in_catalogue(const book_information& book) {
    for (int slot = 1; slot <= count; ++slot)
        if (is_live(info[slot]) && same_book(info[slot], book)) return true;
    return false;
}

}  // namespace

bool doubles_allowed(const char* file) {
    std::span<const book_information> books = checked_books();
    std::span<const int> lines = checked_lines();
    int doubles = 0;
    for (const book_information& book : books)
        if (in_catalogue(book)) ++doubles;
    // Tested before the comparison with the size: a file without books has 0 doubles of 0 and
    // would otherwise be refused.
    if (doubles == 0) return true;
    if (doubles == static_cast<int>(books.size())) {
        err_printf("%s：文件中的%d本图书目录中都已有（六项都相同），没有导入任何图书。要用改过的导出文件取代目录中的"
                   "图书，请用 --replace；确要再加一份，请用 --allow-duplicates。",
                   file, doubles);
        return false;
    }
    err_printf("%s：有%d行与目录中已有的图书六项都相同，这些行也会导入（要以文件取代目录中的图书，请用 --replace）：", file,
               doubles);
    int named = 0;
    bool rest_line = doubles > most_warning_lines - 1;
    // The heading and the closing count take two of the 20 lines: 19 doubles give 1 + 19 lines, 20
    // give 1 + 18 + 1, with 2 rows left to the count.
    int most_named = rest_line ? most_warning_lines - 2 : doubles;
    for (std::size_t k = 0; k < books.size() && named < most_named; ++k) {
        if (!in_catalogue(books[k])) continue;
        std::string_view title = field_text(books[k].book_name);
        std::string_view author = field_text(books[k].book_author);
        err_printf("%s:%d: %.*s（%.*s）", file, lines[k], static_cast<int>(title.size()), title.data(),
                   static_cast<int>(author.size()), author.data());
        ++named;
    }
    if (rest_line) err_printf("%s：另有%d行没有列出。", file, doubles - named);
    return true;
}
