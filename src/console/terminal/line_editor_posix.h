// The line editor of a terminal (libedit): every line read on a terminal is typed and edited here, then
// handed to the console's line buffer as GBK, as a line of redirected input would be.
//
// The prompt is already on the screen when a line is read: the editor takes the text of the cursor's line
// as its prompt and draws it again in place, so that it knows the columns. What the line holds is always
// what the screen shows: a Chinese character is one character and two columns, editing keys act and are
// never stored, and characters outside GBK are refused with the bell, as are the keys and the Enter that
// the line's rule (line_rules.h) does not allow.
//
// Its entry points, line_editor_start and line_editor_read, are declared with what the terminal lends it
// (terminal_posix.h), so that the terminal needs nothing of the editor's own.
#pragma once

#include "console/terminal/terminal_posix.h"

#include <cstddef>

inline constexpr std::size_t longest_edited_line = 1024;  // GBK bytes, without the line end
