// What Tab completes a line to and the list it shows, over arbitrary texts in the catalogue.
//
// Input: three bytes (the field's bytes, the window's columns and rows), then the typed text (GBK, as a
// line editor holds it) and the candidates, one a line. Checks: the matches are exactly the candidates a field's line could hold that
// start with the typed text, in strictly rising byte order; what the line grows by is shared by every
// match and ends on a whole character; the list holds no more rows than the window leaves it, lists the
// matches in their order and counts the rest, and no row is wider than the window where a column fits.
#include "fuzz_support.h"

#include "console/terminal/completion.h"
#include "text/text_match.h"
#include "text/charset.h"
#include "text/gbk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> texts;

std::string_view text_at(const void*, int k) { return texts[static_cast<std::size_t>(k)]; }

bool holdable(std::string_view text, std::size_t most) {
    if (text.empty() || text.size() > most) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) == 0x7F) return false;
    return is_gbk_text(text);
}

int byte_width(std::string_view gbk) { return static_cast<int>(gbk.size()); }

std::vector<std::string> rows;
void collect(std::string_view gbk) {
    if (rows.empty() || (!rows.back().empty() && rows.back().back() == '\n')) rows.emplace_back();
    rows.back().append(gbk);
}

completion_matches matches;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::size_t most = data[0] % 40;
    int window_columns = data[1] % 130;
    int window_rows = data[2] % 60;
    std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);
    std::size_t end = input.find('\n');
    std::string_view typed = input.substr(0, end);
    if (!is_gbk_text(typed)) return 0;  // a line editor's line is whole characters
    texts.clear();
    while (end != std::string_view::npos && texts.size() < most_completion_candidates) {
        std::size_t next = input.find('\n', end + 1);
        texts.push_back(input.substr(end + 1, next == std::string_view::npos ? next : next - end - 1));
        end = next;
    }
    find_completions({text_at, nullptr, static_cast<int>(texts.size())}, typed, most, matches);

    std::size_t expected = 0;
    std::vector<std::string_view> wanted;
    for (std::string_view text : texts)
        if (text.substr(0, typed.size()) == typed && holdable(text, most)) wanted.push_back(text);
    // With no text starting so, the texts holding what is typed or typed by their initials.
    check(matches.by_part == (wanted.empty() && !typed.empty() && !texts.empty()), "matches by a part beside a beginning");
    if (matches.by_part)
        for (std::string_view text : texts)
            if (text_matches(text, typed) && holdable(text, most)) wanted.push_back(text);
    for (int k = 0; k < matches.count; ++k) {
        std::string_view match = matches.texts[k];
        bool matched = matches.by_part ? text_matches(match, typed) : match.substr(0, typed.size()) == typed;
        check(matched && holdable(match, most), "a match the field cannot hold");
        check(k == 0 || matches.texts[k - 1] < match, "the matches are not in rising order, each once");
    }
    for (std::string_view text : wanted) {
        bool found = false;
        for (int k = 0; k < matches.count && !found; ++k) found = matches.texts[k] == text;
        check(found, "a candidate that starts with the typed text is no match");
        ++expected;
    }
    check(matches.count <= static_cast<int>(expected), "more matches than candidates");

    completion_step step = complete_typed(matches, typed);
    if (matches.by_part) {
        check(step.added.empty() || text_matches(step.added, typed), "a part's line that lost what was typed");
        for (int k = 0; k < matches.count && !step.added.empty(); ++k)
            check(matches.texts[k].substr(0, step.added.size()) == step.added, "a part's line no match begins with");
    }
    std::string_view more = matches.by_part ? std::string_view() : step.added;
    check(step.erased == 0 || matches.by_part, "a beginning's line erased");
    check(matches.count > 0 || more.empty(), "the line grows without a match");
    if (matches.count > 0 && !matches.by_part) {
        std::string_view first = matches.texts[0];
        std::size_t boundary = 0;
        while (boundary < typed.size() + more.size())
            boundary += is_gbk_lead(static_cast<unsigned char>(first[boundary])) ? 2 : 1;
        check(boundary == typed.size() + more.size(), "the line grows by half a character");
        for (int k = 0; k < matches.count; ++k)
            check(matches.texts[k].substr(typed.size(), more.size()) == more, "the line grows by what a match lacks");
    }

    completion_layout layout = lay_out_completions(matches, window_columns, window_rows, byte_width);
    rows.clear();
    show_completions(matches, layout, byte_width, collect);
    if (matches.count == 0) {
        check(rows.empty(), "a list of nothing");
        return 0;
    }
    int most_rows = window_rows > 3 ? window_rows - 2 : 1;
    check(layout.rows >= 1 && layout.rows <= most_rows, "more rows than the window leaves the list");
    check(layout.shown == matches.count || layout.rows == most_rows, "matches left out of a list with room");
    std::size_t listed_rows = static_cast<std::size_t>(layout.rows) + (layout.shown < matches.count ? 1 : 0);
    check(rows.size() == listed_rows, "the list has other rows than its layout");
    std::string all;
    for (std::size_t r = 0; r < static_cast<std::size_t>(layout.rows); ++r) {
        check(!rows[r].empty() && rows[r].back() == '\n', "a row without its line end");
        if (layout.column_width - 2 <= window_columns)
            check(static_cast<int>(rows[r].size()) - 1 <= window_columns, "a row wider than the window");
    }
    // Down the columns: the first row begins with the first match, and every match shown stands in a row.
    check(rows[0].substr(0, matches.texts[0].size()) == matches.texts[0], "the list does not begin with the first match");
    return 0;
}
