/*
 * Writes the live books of the table as CSV text, and reads CSV text back into books in two
 * stages. check_csv sends each field and row end from the row reader to an import_state, which
 * reports problems and keeps the good rows in kept_books without touching the table.
 * take_checked_books then moves those rows into the table, and refuses unless the last check
 * passed and everything fits. The export buffer and the kept rows are static, so each new export
 * or check overwrites the result of the one before.
 */
#include "store/csv_file.h"

#include "store/book_table.h"
#include "store/csv_rows.h"
#include "text/charset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int most_books = most_stored_records;
constexpr std::size_t text_most = text_field_size - 1;

// --- export ---------------------------------------------------------------------------------------------------

// A text field at its longest once written: each byte three of UTF-8 (a single 0x80 is the euro sign, a
// two-byte character takes three, a quote is doubled), inside a pair of quotes.
constexpr std::size_t written_text_most = 2 + 3 * text_most;
constexpr std::size_t written_integer_most = 11;  // -2147483648
constexpr std::size_t written_price_most = 24;    // -1.2345678901234567e-100
// With 21-byte texts and six fields this is 4 * 65 + 11 + 24, plus 5 commas and 2 bytes of line
// end: 302.
constexpr std::size_t written_row_most = 4 * written_text_most + written_integer_most + written_price_most +
                                         (csv_fields - 1) + 2;
constexpr std::size_t written_header_most = 6 * written_text_most + (csv_fields - 1) + 2;
constexpr std::size_t byte_order_mark_size = utf8_byte_order_mark.size();

// The writer copies into this buffer without a bounds check, so the sizes above must cover the
// longest possible output. A new column or a longer field has to be added there first.
unsigned char export_buffer[byte_order_mark_size + written_header_most + most_books * written_row_most];

// Appends fields to export_buffer through a moving pointer. A new writer starts at the front
// again, and the distance from there to `at` is the size of the text.
struct csv_writer {
    unsigned char* at = export_buffer;
    csv_encoding encoding;
    int replaced_texts = 0;
    bool row_begun = false;

    // The comma before every field of a row but its first.
    void separate() {
        if (row_begun) bytes(",", 1);
        row_begun = true;
    }

    void bytes(const void* data, std::size_t size) {
        std::memcpy(at, data, size);
        at += size;
    }

    // RFC 4180 quotes a field that holds a comma, a quote or a line end; a blank at either end is quoted
    // too, for readers that would trim it.
    static bool needs_quotes(std::string_view field) {
        if (field.empty()) return false;
        // One pass over the bytes: the library's find_first_of searches the four for every byte.
        bool special = std::any_of(field.begin(), field.end(),
                                   [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
        return special || field.front() == ' ' || field.back() == ' ';
    }

    // Converts first and quotes afterwards, so the quoting sees the bytes that are really written.
    // The text a"b goes out as "a""b".
    void text(std::string_view gbk) {
        separate();
        char utf8[3 * text_most];
        std::string_view field = gbk;
        if (encoding == csv_encoding::utf8) {
            int replaced = 0;
            text_conversion converted = utf8_from_gbk(gbk, utf8, &replaced);
            field = std::string_view(utf8, converted.size);
            // Counts texts and not characters: a name with two replaced characters adds 1.
            if (replaced > 0) ++replaced_texts;
        }
        if (needs_quotes(field)) {
            bytes("\"", 1);
            for (char c : field) {
                if (c == '"') bytes("\"", 1);  // a quote inside is doubled
                bytes(&c, 1);
            }
            bytes("\"", 1);
        } else {
            bytes(field.data(), field.size());
        }
    }

    template <typename Number>
    void number(Number value) {
        separate();
        char digits[32];
        // Writes the shortest digits that read back as the same value, with a point whatever the
        // locale. No terminating zero is added; written.ptr marks the end.
        std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
        bytes(digits, static_cast<std::size_t>(written.ptr - digits));
    }

    void row_end() {
        bytes("\r\n", 2);
        row_begun = false;
    }
};

// --- import ---------------------------------------------------------------------------------------------------

constexpr std::size_t field_most = csv_field_most;

// A field in GBK, for the checks and the header.
char field_gbk[field_most];

// Entry k here and entry k of kept_lines belong to the same row: the book, and the line its row
// starts on.
book_information kept_books[most_books];
int kept_lines[most_books];
int kept_count;
// Set at the end of a check that read the whole text; take_checked_books compares it with
// kept_count to notice rows that were counted but not kept.
int last_rows;
bool last_passed;

// The names an English header gives the fields, lower case; the first is the one the help shows.
constexpr std::string_view english_field_names[csv_fields][6] = {
    {"title", "book", "book title", "name"},
    {"author", "authors", "writer"},
    {"class", "class number", "classification", "category", "call number", "number"},
    {"publisher", "press", "publishing house"},
    {"published", "publication date", "date", "time", "year", "publish time"},
    {"price", "cost"},
};

// Folds only the typed side, so `lower` must already be lower case. Bytes outside A to Z are
// compared as they are.
bool same_ascii_word(std::string_view typed, std::string_view lower) {
    if (typed.size() != lower.size()) return false;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        char c = typed[k] >= 'A' && typed[k] <= 'Z' ? static_cast<char>(typed[k] - 'A' + 'a') : typed[k];
        if (c != lower[k]) return false;
    }
    return true;
}

bool english_field_name(int index, std::string_view field) {
    std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    // Trims blanks at both ends, so " Book Title " matches "book title".
    field = field.substr(first, field.find_last_not_of(' ') + 1 - first);
    // Fields with fewer than six names leave empty entries in the table, which must not count as
    // names.
    for (std::string_view name : english_field_names[index])
        if (!name.empty() && same_ascii_word(field, name)) return true;
    return false;
}

// A field a header could hold: words, no digit (a book's class number has some).
bool header_like(std::string_view field) {
    return field.find_first_not_of(" \t") != std::string_view::npos &&
           field.find_first_of("0123456789") == std::string_view::npos;
}

// The full-width digits and signs of a number field as ASCII, in place: GBK text only shrinks so.
std::size_t narrow_number(char* gbk, std::size_t size) {
    // Writing at `out` never overtakes reading at `at`, since two bytes become one or stay two.
    // Two full-width digits, 4 bytes, become 2.
    std::size_t out = 0;
    for (std::size_t at = 0; at < size;) {
        auto lead = static_cast<unsigned char>(gbk[at]);
        if (at + 1 < size && is_gbk_lead(lead)) {
            char ascii = gbk_full_width_ascii(lead, static_cast<unsigned char>(gbk[at + 1]));
            // The zero is ruled out first because strchr would find it at the end of the list.
            if (ascii != '\0' && std::strchr("0123456789+-.eE", ascii) != nullptr) {
                gbk[out++] = ascii;
            } else {
                // Copies both bytes together, so the second is not mistaken for the start of
                // another character.
                gbk[out++] = gbk[at];
                gbk[out++] = gbk[at + 1];
            }
            at += 2;
        } else {
            gbk[out++] = gbk[at++];
        }
    }
    return out;
}

// The state of one check. Fields of a row collect in `book` and `problems`; the row end decides
// whether the row was a header, a bad row or a book to keep, and then clears them for the next.
struct import_state {
    import_state(csv_encoding encoding_, csv_problem_report report_, void* context_)
        : encoding(encoding_), report(report_), context(context_) {}

    csv_encoding encoding;
    csv_problem_report report;
    void* context;
    csv_check result;

    bool first_row = true;
    // The row being read.
    int fields = 0;
    int row_line = 0;
    bool looks_like_header = true;
    bool looks_like_english_header = true;
    bool header_words = true;  // every field as a header's could be
    bool all_blank = true;
    char separator_seen = 0;
    book_information book{};
    // Each field notes at most one problem, and the row end can add one about the number of
    // fields.
    csv_problem problems[csv_fields + 1];
    int problem_count = 0;

    // Problems are held back until the row ends, because a header row fails the number checks and
    // must not be reported.
    void problem(int field, csv_fault fault, long detail = 0, char32_t character = 0) {
        if (problem_count < static_cast<int>(std::size(problems)))
            problems[problem_count++] = csv_problem{row_line, field, fault, detail, character};
    }

    // Stops the reading, reporting why, at the line the unfinished row starts on.
    void stop(int line, csv_fault fault, long detail = 0) {
        result.stopped = true;
        report(csv_problem{line, -1, fault, detail, 0}, context);
    }

    // The field as GBK in field_gbk; false after noting why it is no text (when `index` names a field).
    bool to_gbk(std::string_view field, int index, std::size_t& size) {
        // The result lies in the shared field_gbk and lasts until the next field is converted.
        // Already-GBK text is only checked and copied.
        if (encoding == csv_encoding::gbk) {
            if (!is_gbk_text(field)) {
                if (index >= 0) problem(index, csv_fault::invalid_gbk);
                return false;
            }
            std::memcpy(field_gbk, field.data(), field.size());
            size = field.size();
            return true;
        }
        text_conversion converted = gbk_from_utf8(field, field_gbk);
        if (converted.fault == charset_fault::unrepresentable) {
            if (index >= 0) problem(index, csv_fault::not_in_gbk, 0, converted.character);
            return false;
        }
        if (converted.fault != charset_fault::none) {
            if (index >= 0) problem(index, csv_fault::invalid_utf8);
            return false;
        }
        size = converted.size;
        return true;
    }

    void text_field(std::string_view gbk, int index, char (&into)[text_field_size]) {
        // Blanks are looked for before control bytes, so a tab or line break inside a field is
        // reported as a blank. Scanning single bytes is enough, as the second byte of a GBK
        // character is 0x40 or more.
        for (char c : gbk) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                problem(index, csv_fault::blank);
                return;
            }
        }
        for (char c : gbk) {
            if (is_control_byte(static_cast<unsigned char>(c))) {
                problem(index, csv_fault::control);
                return;
            }
        }
        // The limit is in bytes: 21 hold ten two-byte characters and one ASCII letter.
        if (gbk.size() > text_most) {
            problem(index, csv_fault::too_long, static_cast<long>(gbk.size()));
            return;
        }
        // No terminating zero is copied; the book starts as all zeros, so the byte after the text
        // is already 0.
        std::memcpy(into, gbk.data(), gbk.size());
    }

    // A number field: an optional '+' is taken as the dialogues take it; the number must fill the field.
    static std::string_view without_plus(std::string_view field) {
        // from_chars takes no '+', so "+5" is passed on as "5". "+-5" keeps its plus and is
        // refused as no number.
        if (field.size() >= 2 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
        return field;
    }

    void class_number_field(std::string_view field, int index) {
        field = without_plus(field);
        std::int32_t value = 0;
        std::from_chars_result read = std::from_chars(field.data(), field.data() + field.size(), value);
        // A range fault is reported only when the digits fill the field: 3000000000 is out of
        // range, while 3000000000x and 12.5 are no integers.
        if (read.ec == std::errc::result_out_of_range && read.ptr == field.data() + field.size())
            problem(index, csv_fault::integer_range);
        else if (read.ec != std::errc() || read.ptr != field.data() + field.size())
            problem(index, csv_fault::not_integer);
        else
            book.list_number = value;
    }

    void price_field(std::string_view field, int index) {
        field = without_plus(field);
        double value = 0;
        // from_chars also accepts words such as "inf" and "nan", which is why a finite value is
        // checked for below. "1e999" is a range fault instead.
        std::from_chars_result read = std::from_chars(field.data(), field.data() + field.size(), value);
        if (read.ec == std::errc::result_out_of_range && read.ptr == field.data() + field.size())
            problem(index, csv_fault::number_range);
        else if (read.ec != std::errc() || read.ptr != field.data() + field.size())
            problem(index, csv_fault::not_number);
        else if (!std::isfinite(value))
            problem(index, csv_fault::not_finite);
        else
            book.price = value;
    }

    static bool is_blank_field(std::string_view field) {
        return field.find_first_not_of(" \t") == std::string_view::npos;
    }

    void on_field(std::string_view field, int line) {
        int index = fields++;
        // These three are set by the first field of a row and not by reset_row, which leaves them
        // for the next row to replace.
        if (index == 0) {
            row_line = line;
            all_blank = true;
            separator_seen = field.find(';') != std::string_view::npos   ? ';'
                             : field.find('\t') != std::string_view::npos ? '\t'
                                                                          : 0;
        }
        if (!is_blank_field(field)) all_blank = false;
        // Surplus fields are counted but not stored, so the row end can report how many there
        // were.
        if (index >= csv_fields) {
            looks_like_header = false;
            looks_like_english_header = false;
            return;
        }
        if (!english_field_name(index, field)) looks_like_english_header = false;
        if (!header_like(field)) header_words = false;
        // Numbers are ASCII in either character set: a field that is no number is that, whatever it holds.
        bool number = index == 2 || index == 5;
        std::size_t size = 0;
        // Passing -1 keeps a conversion failure silent for the two number columns; the raw bytes
        // then fail from_chars and are reported as no number.
        bool text = to_gbk(field, number ? -1 : index, size);
        std::string_view gbk(field_gbk, text ? size : 0);
        // Has to come before the narrowing below, which rewrites field_gbk, the bytes that `gbk`
        // looks at.
        if (!text || gbk != csv_field_names[static_cast<std::size_t>(index)]) looks_like_header = false;
        if (!text && !number) return;
        // Numbers typed with a Chinese input method come in full-width digits.
        std::string_view number_text = number && text ? std::string_view(field_gbk, narrow_number(field_gbk, size)) : field;
        // The first look misses full-width digits, so the narrowed text is checked again.
        if (number && !header_like(number_text)) header_words = false;
        // Stands after the header checks, so an empty field still spoils a match with the expected
        // names.
        if (field.empty()) {
            problem(index, csv_fault::empty);
            return;
        }
        switch (index) {
        case 0: text_field(gbk, index, book.book_name); break;
        case 1: text_field(gbk, index, book.book_author); break;
        case 2: class_number_field(number_text, index); break;
        case 3: text_field(gbk, index, book.Press); break;
        case 4: text_field(gbk, index, book.time_publish); break;
        default: price_field(number_text, index); break;
        }
    }

    void on_row_end() {
        if (fields == 0) return;  // a blank line
        if (all_blank) {  // what a spreadsheet leaves of rows formatted but empty
            // Returns without clearing first_row, as a blank line does, so a header below empty
            // rows is still recognised.
            ++result.skipped_rows;
            reset_row();
            return;
        }
        // All six names must match in one language and in order; a mixture of the two sets is no
        // header.
        bool header = first_row && (looks_like_header || looks_like_english_header) && fields == csv_fields;
        // What the first row says of the whole file comes before what is wrong with the row itself.
        csv_problem hint{row_line, -1, csv_fault::other_separator, 0, 0};
        // A file separated by semicolons has no commas to split on, so "a;b;c" arrives as one
        // field.
        if (first_row && fields == 1 && separator_seen != 0) {
            result.other_separator = separator_seen;
            hint.detail = separator_seen;
        } else if (first_row && !header && fields == csv_fields && header_words) {
            result.unknown_header = true;
            hint.fault = csv_fault::unknown_header;
        }
        first_row = false;
        // A row of seven fields gets extra_fields with detail 7, a row of four gets missing_field
        // with detail 4.
        if (fields > csv_fields) problem(csv_fields, csv_fault::extra_fields, fields);
        if (fields < csv_fields) problem(-1, csv_fault::missing_field, fields);
        if (!header) {
            ++result.rows;
            if (problem_count > 0) {
                ++result.bad_rows;
                // Tells the hint from its unused default: a separator fills detail, an unknown
                // header changes the fault.
                if (hint.detail != 0 || hint.fault == csv_fault::unknown_header) report(hint, context);
                for (int k = 0; k < problem_count; ++k) report(problems[k], context);
            } else if (kept_count < most_books) {
                // A good row beyond most_books is counted in result.rows but not kept, and the
                // difference makes take_checked_books refuse the whole batch.
                book.flag3 = 1;
                kept_lines[kept_count] = row_line;
                kept_books[kept_count++] = book;
            }
        }
        reset_row();
    }

    // Also drops the problems a recognised header collected, and gives the next row a zeroed book
    // to fill.
    void reset_row() {
        fields = 0;
        looks_like_header = true;
        looks_like_english_header = true;
        header_words = true;
        book = book_information{};
        problem_count = 0;
    }
};

// The row reader takes plain functions and a void pointer; these two turn the pointer back into
// the import_state that check_csv passed.
void field_read(std::string_view field, int row_line, void* state) {
    static_cast<import_state*>(state)->on_field(field, row_line);
}

void row_read(int, int, void* state) { static_cast<import_state*>(state)->on_row_end(); }

}  // namespace

csv_text export_csv(csv_encoding encoding, bool byte_order_mark, book_filter keep, const void* keep_context) {
    csv_writer out;
    out.encoding = encoding;
    if (byte_order_mark) out.bytes(utf8_byte_order_mark.data(), byte_order_mark_size);
    for (std::string_view name : csv_field_names) out.text(name);
    out.row_end();
    int books = 0;
    for (int slot = 1; slot <= count; ++slot) {
        const book_information& book = info[slot];
        // A null filter keeps every live book.
        if (!is_live(book) || (keep != nullptr && !keep(book, keep_context))) continue;
        out.text(field_text(book.book_name));
        out.text(field_text(book.book_author));
        out.number(book.list_number);
        out.text(field_text(book.Press));
        out.text(field_text(book.time_publish));
        out.number(book.price);
        out.row_end();
        ++books;
    }
    csv_text result;
    // A view of the static buffer and not a copy: it must be used before the next export.
    result.bytes = std::span<const unsigned char>(export_buffer, static_cast<std::size_t>(out.at - export_buffer));
    result.books = books;
    result.replaced_texts = out.replaced_texts;
    return result;
}

csv_check check_csv(std::span<const unsigned char> text, csv_encoding encoding, csv_problem_report report,
                    void* context) {
    import_state state(encoding, report, context);
    // Cleared before reading, so a check that stops halfway leaves last_passed false and its
    // partly filled list cannot be taken.
    kept_count = 0;
    last_rows = 0;
    last_passed = false;
    std::string_view rest(reinterpret_cast<const char*>(text.data()), text.size());
    // Left in place, the mark would stick to the first field and its header name would not match.
    if (encoding == csv_encoding::utf8 && rest.starts_with(utf8_byte_order_mark)) rest.remove_prefix(byte_order_mark_size);

    csv_read_end end = read_csv_rows(rest, csv_row_sink{field_read, row_read, &state});
    // Rows before the fault may already have been reported and kept, but returning here leaves the
    // check not passed.
    if (end.syntax != csv_syntax::whole) {
        if (end.syntax == csv_syntax::bad_quotes) state.stop(end.line, csv_fault::bad_quotes);
        else state.stop(end.line, csv_fault::field_too_long, static_cast<long>(field_most));
        return state.result;
    }
    last_rows = state.result.rows;
    last_passed = state.result.passed();
    return state.result;
}

csv_charset csv_charset_of(std::span<const unsigned char> text) {
    auto starts_with = [&](std::initializer_list<unsigned char> mark) {
        return text.size() >= mark.size() && std::equal(mark.begin(), mark.end(), text.begin());
    };
    // Looked for first, because these bytes are not valid UTF-8 and the scan below would answer
    // GBK.
    if (starts_with({0xFF, 0xFE}) || starts_with({0xFE, 0xFF})) return csv_charset::utf16;
    if (std::string_view(reinterpret_cast<const char*>(text.data()), text.size()).starts_with(utf8_byte_order_mark))
        return csv_charset::utf8;
    bool past_ascii = false;
    std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t size = well_formed_utf8_size(bytes.substr(at));
        // The first malformed sequence settles it: D6 D0 is a GBK character, but D0 cannot
        // continue a UTF-8 sequence begun by D6. Whether the text is valid GBK is left to the
        // check of each field.
        if (size == 0) return csv_charset::gbk;
        past_ascii = past_ascii || size > 1;
        at += size;
    }
    // Pure ASCII reads the same in both encodings, so it gets its own answer.
    return past_ascii ? csv_charset::utf8 : csv_charset::ascii;
}

std::span<const book_information> checked_books() {
    // Looks into static storage, which the next check_csv fills anew.
    return std::span<const book_information>(kept_books, static_cast<std::size_t>(kept_count));
}

std::span<const int> checked_lines() { return std::span<const int>(kept_lines, static_cast<std::size_t>(kept_count)); }

bool take_checked_books(bool replace) {
    int kept = replace ? 0 : live_books();
    // Everything is decided before the table changes, so a refusal leaves it as it was. With a
    // capacity of 98, 60 live books and 40 new ones are refused when adding, but the 40 fit when
    // replacing.
    if (!last_passed || last_rows != kept_count || kept + kept_count > table_capacity()) return false;
    if (replace) {
        std::memset(&info[1], 0, sizeof info[1] * static_cast<std::size_t>(count));
        count = 0;
    } else {
        // Closes the gaps of deleted books. The room was counted in live books, so without this
        // the new ones could run past the last slot.
        keep_only_live_books();
    }
    // count is raised before the copy because books start at slot 1; the kept books already carry
    // their live flag.
    for (int k = 0; k < kept_count; ++k) info[++count] = kept_books[k];
    return true;
}
