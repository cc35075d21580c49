// Tab at a terminal: what a text field's line may be completed to from the texts the catalogue holds, and
// the list of them under the prompt. The same rules at both platforms' line editors; all texts are GBK.
#pragma once

#include "console/completion_source.h"

#include <cstddef>
#include <string_view>

// The candidates that start with what is typed, or when none does, those that hold it or whose initials
// it types (text/text_match.h): sorted by their GBK bytes, each once.
struct completion_matches {
    std::string_view texts[most_completion_candidates];
    int count = 0;
    bool by_part = false;  // none starts with what is typed
};

// Fills `out` with the candidates of `source` that start with `typed`, or failing that match it by a part
// or by initials, and that the field's line could hold as typed: not empty, no blank or control
// character, GBK throughout, at most `most_bytes` bytes.
void find_completions(const completion_source& source, std::string_view typed, std::size_t most_bytes,
                      completion_matches& out);

// What Tab does to the line: take `erased` characters off its end, then add `added` (empty: the line
// stays). Matches that start with the line add what they all have next; matches by a part put in place of
// the line what they all begin with, where that still matches what was typed.
struct completion_step {
    int erased = 0;
    std::string_view added;
};
completion_step complete_typed(const completion_matches& matches, std::string_view typed);

// What every match has past the first `typed_size` bytes, in whole characters (empty without matches).
std::string_view common_extension(const completion_matches& matches, std::size_t typed_size);

// The matches as a list under the prompt: in columns down then across, as many as fit `window_columns`,
// at most `window_rows` - 2 rows (the prompt and the count of the rest stay on the screen). `width` gives
// the columns a text takes on the screen.
struct completion_layout {
    int columns = 1;       // of the list
    int rows = 0;          // lines of matches
    int column_width = 0;  // cells of one column, the two blanks between columns included
    int shown = 0;         // the matches listed; the rest are counted below them
};
completion_layout lay_out_completions(const completion_matches& matches, int window_columns, int window_rows,
                                      int (*width)(std::string_view gbk));

// Writes the list to `out` in pieces of GBK text, each line with its line end, and a line with the count of
// the matches that did not fit.
void show_completions(const completion_matches& matches, const completion_layout& layout,
                      int (*width)(std::string_view gbk), void (*out)(std::string_view gbk));
