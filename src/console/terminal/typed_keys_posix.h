// What a key typed into a line means to the line editor. Only characters the catalogue can hold reach
// the line; editing keys become their action; every other control byte or key sequence is dropped whole.
#pragma once

#include <cwchar>

enum class terminal_charset { utf8, gbk, other };

enum class edit_action {
    none,
    accept_line,        // Enter
    erase_before,       // Backspace (^? and ^H)
    erase_under,        // Delete, Ctrl-D
    cursor_left,        // Left, Ctrl-B
    cursor_right,       // Right, Ctrl-F
    line_start,         // Home, Ctrl-A
    line_end,           // End, Ctrl-E
    earlier_line,       // Up, Ctrl-P
    later_line,         // Down, Ctrl-N
    erase_to_start,     // Ctrl-U
    erase_to_end,       // Ctrl-K
    erase_word_before,  // Ctrl-W
    leave_dialogue,     // Esc alone: back to the menu
    erase_or_leave,     // Ctrl-D: the character under the cursor, or on an empty line back to the menu
    redraw_screen,      // Ctrl-L
};

struct typed_key {
    enum kind_t { character, action, dropped, refused, end } kind;
    wchar_t text = 0;                       // character; a tab that is dropped
    edit_action what = edit_action::none;   // action
};

// Takes one key from `next(ms)` (the next byte, or -1 at the end, or when none came within ms >= 0
// milliseconds; -1 ms waits as long as it takes). A character outside GBK is `refused`: the editor rings
// the bell.
typed_key next_typed_key(terminal_charset charset, int (*next)(int within_ms));
