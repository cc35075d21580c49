/*
 * Splits CSV text into fields and rows in one forward pass, handing each to the caller's sink as
 * soon as it is read. Every field is unquoted into one static buffer that the next field
 * overwrites, so a sink must copy what it keeps, and two reads must not run at once. A syntax
 * error ends the read immediately: earlier fields of that row may already have reached the sink,
 * but its row_end never comes.
 */
#include "store/csv_rows.h"

#include <cstring>

namespace {

// The field being read, unquoted: the one buffer of the reader, so that reading allocates nothing.
char field_buffer[csv_field_most];

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Past a line end at `at` ("\r\n" counts as one).
std::size_t past_line_end(std::string_view text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

}  // namespace

csv_read_end read_csv_rows(std::string_view text, const csv_row_sink& sink) {
    int line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        if (is_line_end(text[at])) {  // a line with nothing on it
            at = past_line_end(text, at);
            ++line;
            continue;
        }
        const int row_line = line;
        int fields = 0;
        for (;;) {  // one field each turn, at `at`
            // After a comma that ends the text this turn still runs and yields an empty field, so
            // "a," has two fields.
            std::size_t size = 0;
            if (at < text.size() && text[at] == '"') {
                ++at;
                for (;;) {
                    if (at == text.size()) return {csv_syntax::bad_quotes, row_line};
                    char c = text[at];
                    if (c == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            at += 2;
                        } else {
                            ++at;
                            break;
                        }
                    } else {
                        // In "\r\n" only the '\n' counts, so the pair adds one line; both bytes
                        // stay in the field.
                        if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
                        ++at;
                    }
                    // Tested before the store, so exactly 65536 bytes still fit; a doubled quote
                    // takes one.
                    if (size == sizeof field_buffer) return {csv_syntax::field_too_long, row_line};
                    field_buffer[size++] = c;
                }
                if (at < text.size() && text[at] != ',' && !is_line_end(text[at]))
                    return {csv_syntax::bad_quotes, row_line};
            } else {
                std::size_t end = at;
                while (end < text.size() && text[end] != ',' && !is_line_end(text[end])) {
                    if (text[end] == '"') return {csv_syntax::bad_quotes, row_line};
                    ++end;
                }
                size = end - at;
                if (size > sizeof field_buffer) return {csv_syntax::field_too_long, row_line};
                std::memcpy(field_buffer, text.data() + at, size);
                at = end;
            }
            ++fields;
            sink.field(std::string_view(field_buffer, size), row_line, sink.context);
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            break;  // a line end, or the end of the text
        }
        sink.row_end(fields, row_line, sink.context);
        // past_line_end reads text[at], so a last row without a line end must not reach it.
        if (at < text.size()) {
            at = past_line_end(text, at);
            ++line;
        }
    }
    return {csv_syntax::whole, 0};
}
