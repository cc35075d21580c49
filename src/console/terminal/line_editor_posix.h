// The line editor of a terminal (libedit): every line read on a terminal is typed and edited here, then
// handed to the console's line buffer as GBK, as a line of redirected input would be.
//
// The prompt is already on the screen when a line is read: the editor takes the text of the cursor's line
// as its prompt and draws it again in place, so that it knows the columns. What the line holds is always
// what the screen shows: a Chinese character is one character and two columns, editing keys act and are
// never stored, and characters outside GBK are refused with the bell, as are the keys and the Enter that
// the line's rule (line_rules.h) does not allow.
#pragma once

#include "console/platform.h"

#include <cstddef>

inline constexpr std::size_t longest_edited_line = 1024;  // GBK bytes, without the line end

// Sets the editor up for the terminal on standard input and output, in the user's modes; false when it
// cannot be.
bool line_editor_start();

// The next piece of the current line as platform::read_line gives it, editing a new line under `rule`
// when the last one has been handed out. 0 only when the terminal has gone.
std::size_t line_editor_read(char* buffer, std::size_t capacity, platform::line_rule rule);
