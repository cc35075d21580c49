#include "console/terminal/completion.h"

#include "text/charset.h"
#include "text/gbk.h"
#include "text/text_match.h"

#include <algorithm>
#include <cstdio>

namespace {

// A text a line of a field takes as it stands: one field per prompt, so no blank; nothing a key could not
// have typed.
bool line_could_hold(std::string_view text, std::size_t most_bytes) {
    if (text.empty() || text.size() > most_bytes) return false;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ' || is_control_byte(byte)) return false;
    }
    return is_gbk_text(text);
}

// Where the character that starts at `at` ends.
std::size_t character_end(std::string_view text, std::size_t at) {
    return at + (is_gbk_lead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1);
}

}  // namespace

void find_completions(const completion_source& source, std::string_view typed, std::size_t most_bytes,
                      completion_matches& out) {
    out.count = 0;
    out.by_part = false;
    if (source.empty()) return;
    int candidates = std::min(source.count, most_completion_candidates);
    for (int k = 0; k < candidates; ++k) {
        std::string_view text = source.text(source.context, k);
        // The prefix compared byte for byte: typed is whole characters, so a match starts on the same ones.
        if (text.substr(0, typed.size()) != typed || !line_could_hold(text, most_bytes)) continue;
        out.texts[out.count++] = text;
    }
    if (out.count == 0 && !typed.empty()) {
        out.by_part = true;
        for (int k = 0; k < candidates; ++k) {
            std::string_view text = source.text(source.context, k);
            if (text_matches(text, typed) && line_could_hold(text, most_bytes)) out.texts[out.count++] = text;
        }
    }
    // string_view compares its bytes as unsigned char: GBK byte order.
    std::sort(out.texts, out.texts + out.count);
    out.count = static_cast<int>(std::unique(out.texts, out.texts + out.count) - out.texts);
}

std::string_view common_extension(const completion_matches& matches, std::size_t typed_size) {
    if (matches.count == 0) return {};
    std::string_view first = matches.texts[0];
    // Every match begins with what was typed: one shorter (none is) has nothing to add.
    if (typed_size > first.size()) return {};
    std::size_t shared = typed_size;
    while (shared < first.size()) {
        std::size_t next = character_end(first, shared);
        std::string_view character(first.data() + shared, next - shared);
        bool all = std::all_of(matches.texts + 1, matches.texts + matches.count, [&](std::string_view other) {
            return other.size() >= next && std::string_view(other.data() + shared, next - shared) == character;
        });
        if (!all) break;
        shared = next;
    }
    return std::string_view(first.data() + typed_size, shared - typed_size);
}

completion_step complete_typed(const completion_matches& matches, std::string_view typed) {
    if (!matches.by_part) return {0, common_extension(matches, typed.size())};
    std::string_view shared = common_extension(matches, 0);
    // A beginning that no longer matches would lose what was typed: the list shows the matches instead.
    if (shared.empty() || shared == typed || !text_matches(shared, typed)) return {};
    int characters = 0;
    for (std::size_t at = 0; at < typed.size(); at = character_end(typed, at)) ++characters;
    return {characters, shared};
}

completion_layout lay_out_completions(const completion_matches& matches, int window_columns, int window_rows,
                                      int (*width)(std::string_view gbk)) {
    completion_layout layout;
    if (matches.count == 0) return layout;
    int widest = 0;
    for (int k = 0; k < matches.count; ++k) widest = std::max(widest, width(matches.texts[k]));
    layout.column_width = widest + 2;
    // The last column needs no blanks after it.
    layout.columns = std::max(1, (window_columns + 2) / layout.column_width);
    int most_rows = std::max(1, window_rows - 2);
    int rows = (matches.count + layout.columns - 1) / layout.columns;
    layout.rows = std::min(rows, most_rows);
    layout.shown = std::min(matches.count, layout.rows * layout.columns);
    return layout;
}

void show_completions(const completion_matches& matches, const completion_layout& layout,
                      int (*width)(std::string_view gbk), void (*out)(std::string_view gbk)) {
    static constexpr char blanks[] = "                                ";
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            int k = column * layout.rows + row;
            if (k >= layout.shown) break;
            bool last = column + 1 == layout.columns || k + layout.rows >= layout.shown;
            out(matches.texts[k]);
            if (last) break;
            for (int pad = layout.column_width - width(matches.texts[k]); pad > 0;) {
                int piece = std::min(pad, static_cast<int>(sizeof blanks - 1));
                out(std::string_view(blanks, static_cast<std::size_t>(piece)));
                pad -= piece;
            }
        }
        out("\n");
    }
    if (layout.shown < matches.count) {
        char rest[64];
        int length = std::snprintf(rest, sizeof rest, "……另有%d项未列出\n", matches.count - layout.shown);
        out(std::string_view(rest, static_cast<std::size_t>(length)));
    }
}
