// CSV import over arbitrary text, through the real parser and character-set conversion, and export of
// books with arbitrary text bytes.
//
// The character set the bytes tell must agree with what the conversion finds in them.
//
// The first byte chooses the way: bit 0 the character set read (UTF-8 or GBK), bit 1 whether the import
// replaces the catalogue, bit 2 a byte-order mark on a UTF-8 export, bit 3 that the rest is no CSV but the texts of
// a book to export.
//
// Import: every problem is reported on a line of the input, in line order; a check passes exactly when
// nothing was reported; each book kept is one the programs could have typed (texts of 1 to 21 bytes of GBK
// without blanks or control characters, a finite price, live, FLAG 0). A passing check that fits the table
// joins the live books, and the save of that table loads back the same. Whatever table results, its
// export read back gives the same live books.
//
// Export of texts no dialogue lets through (commas, quotes, line ends, bytes that are no GBK): the text
// must read back as one row per live book, its quoting whole, and no buffer may overflow.
#include "fuzz_support.h"
#include "store_invariants.h"

#include "store/book_table.h"
#include "store/csv_file.h"
#include "store/data_file.h"
#include "text/charset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

struct collected {
    std::vector<csv_problem> problems;
};

void collect(const csv_problem& problem, void* context) { static_cast<collected*>(context)->problems.push_back(problem); }

// Lines of a text: "\r\n", "\n" and a lone "\r" end one each.
int lines_in(std::string_view text) {
    int lines = 1;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))) ++lines;
    return lines;
}

void check_problems(const collected& found, const csv_check& result, std::string_view text) {
    check(result.passed() == found.problems.empty(), "a check passed with problems, or failed without one");
    check(result.bad_rows <= result.rows, "more bad rows than rows");
    int last_line = 0;
    int most_lines = lines_in(text);
    for (const csv_problem& problem : found.problems) {
        check(problem.line >= 1 && problem.line <= most_lines, "a problem on a line the text does not have");
        check(problem.line >= last_line, "problems out of line order");
        check(problem.field >= -1 && problem.field <= csv_fields, "a problem in a field a row does not have");
        last_line = problem.line;
    }
    if (result.stopped)
        check(!found.problems.empty() && found.problems.back().field == -1, "a stop without its reason last");
}

// The character set the tool reads a file in by default against the converter's own verdict: a text told
// to be UTF-8 (on its bytes, not a mark) has no field the conversion finds invalid UTF-8; one told ASCII has
// no field that is invalid GBK either.
void check_charset_guess(const collected& found, std::string_view text, csv_encoding encoding) {
    csv_charset charset = csv_charset_of(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    if (text.starts_with("\xEF\xBB\xBF") || (charset != csv_charset::utf8 && charset != csv_charset::ascii)) return;
    for (const csv_problem& problem : found.problems) {
        if (encoding == csv_encoding::utf8)
            check(problem.fault != csv_fault::invalid_utf8, "a text told to be UTF-8 has a field that is no UTF-8");
        if (charset == csv_charset::ascii)
            check(problem.fault != csv_fault::invalid_gbk, "an ASCII text has a field that is no GBK");
    }
}

bool is_typeable_text(const char (&field)[text_field_size]) {
    std::size_t length = strnlen(field, text_field_size);
    if (length == 0 || length > text_field_size - 1) return false;
    for (std::size_t k = 0; k < length; ++k) {
        unsigned char c = static_cast<unsigned char>(field[k]);
        if (c <= ' ' || c == 0x7F) return false;
    }
    for (std::size_t k = length; k < text_field_size; ++k)
        if (field[k] != '\0') return false;
    return is_gbk_text(std::string_view(field, length));
}

void check_kept_books(const csv_check& result) {
    std::span<const book_information> kept = checked_books();
    if (result.passed())
        check(kept.size() == std::min<std::size_t>(static_cast<std::size_t>(result.rows),
                                                   static_cast<std::size_t>(full_table_slots - 1)),
              "a passing check did not keep every row");
    for (const book_information& book : kept) {
        check(is_typeable_text(book.book_name) && is_typeable_text(book.book_author) && is_typeable_text(book.Press) &&
                  is_typeable_text(book.time_publish),
              "a kept book has a text no dialogue could have typed");
        check(std::isfinite(book.price), "a kept book has a price that is not finite");
        check(book.flag3 == 1 && book.FLAG == 0, "a kept book is not a live book of the system's own");
    }
}

std::vector<book_information> live_table() {
    std::vector<book_information> live;
    for (int slot = 1; slot <= count; ++slot)
        if (info[slot].flag3 == 1) live.push_back(info[slot]);
    return live;
}

// A catalogue to add to: two live books around a deleted one.
void start_table() {
    clear_book_table();
    const char* titles[] = {"红楼梦", "Deleted", "Alpha"};
    for (int slot = 1; slot <= 3; ++slot) {
        std::strcpy(info[slot].book_name, titles[slot - 1]);
        std::strcpy(info[slot].book_author, "作者");
        std::strcpy(info[slot].Press, "出版社");
        std::strcpy(info[slot].time_publish, "2001");
        info[slot].list_number = -slot;
        info[slot].price = 0.1 * slot;
        info[slot].flag3 = slot == 2 ? 0 : 1;
    }
    count = 3;
}

// The table's export read back: one row per live book, and with texts the dialogues allow, the same books.
void check_export_reads_back(csv_encoding encoding, bool byte_order_mark, bool texts_typeable) {
    std::vector<book_information> live = live_table();
    csv_text text = export_csv(encoding, byte_order_mark);
    check(text.books == static_cast<int>(live.size()), "the export left out a live book or wrote another");
    collected found;
    csv_check back = check_csv(text.bytes, encoding, collect, &found);
    check(!back.stopped, "an export did not read back to its end");
    check(back.rows == text.books, "an export read back with another number of rows");
    if (!texts_typeable || text.replaced_texts > 0) return;
    check(back.passed(), "an export of typeable books read back with problems");
    std::span<const book_information> again = checked_books();
    check(again.size() == live.size(), "an export read back with another number of books");
    for (std::size_t k = 0; k < live.size(); ++k)
        check(same_book(again[k], live[k]), "a book came back from its export changed");
}

void fill_text(char (&field)[text_field_size], std::string_view& rest) {
    std::size_t take = std::min(rest.size(), text_field_size - 1);
    std::memset(field, 0, text_field_size);
    std::memcpy(field, rest.data(), take);
    rest.remove_prefix(take);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    enter_scratch_folder();
    empty_scratch_folder();
    unsigned way = data[0];
    csv_encoding encoding = (way & 1) != 0 ? csv_encoding::gbk : csv_encoding::utf8;
    bool replace = (way & 2) != 0;
    bool byte_order_mark = (way & 4) != 0 && encoding == csv_encoding::utf8;  // a mark belongs to UTF-8 alone
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    start_table();

    if ((way & 8) != 0) {
        fill_text(info[3].book_name, rest);
        fill_text(info[3].book_author, rest);
        fill_text(info[3].Press, rest);
        fill_text(info[3].time_publish, rest);
        check_export_reads_back(encoding, byte_order_mark, false);
        return 0;
    }

    collected found;
    csv_check result =
        check_csv(std::span(reinterpret_cast<const unsigned char*>(rest.data()), rest.size()), encoding, collect, &found);
    check_problems(found, result, rest);
    check_charset_guess(found, rest, encoding);
    check_kept_books(result);

    std::vector<book_information> before = live_table();
    std::span<const book_information> kept = checked_books();
    bool fits = static_cast<int>((replace ? 0 : before.size()) + static_cast<std::size_t>(result.rows)) <=
                table_capacity();
    bool taken = take_checked_books(replace);
    check(taken == (result.passed() && fits), "the books were taken when they should not be, or refused");
    if (taken) {
        std::vector<book_information> expected = replace ? std::vector<book_information>{} : before;
        expected.insert(expected.end(), kept.begin(), kept.end());
        check(count == static_cast<int>(expected.size()), "count is not the live books and the imported ones");
        for (std::size_t k = 0; k < expected.size(); ++k)
            check(same_book(info[k + 1], expected[k]), "the table is not the live books, then the imported ones");
        check_untouched_above(count);
        check(save_catalogue(count) == file_error::none, "the save of an imported table failed");
        check_reload_gives(expected);
    } else {
        check(count == 3 && live_table().size() == before.size(), "a refused import changed the table");
    }
    check_export_reads_back(encoding, byte_order_mark, true);
    return 0;
}
