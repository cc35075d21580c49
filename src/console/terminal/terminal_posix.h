// What the POSIX terminal layer lends the line editor: the keyboard's bytes, the screen, and the redraw of
// what the program has shown; and what it asks of the line editor each program links (libedit's, or the
// tools' plain one), which builds on the former.
#pragma once

#include "console/platform.h"

#include <cstddef>

namespace terminal {

// One byte of standard input, or -1 at its end. within_ms >= 0: -1 also when nothing comes in that time.
// While it waits, a request to draw the screen again (after a stop or a change of window size) is served.
int read_byte(int within_ms = -1);

// The rest of an escape sequence after Esc, as the console's codes for its key (see key_sequence.h).
int read_escape_codes(unsigned char codes[2]);

// Bytes for the terminal as they are (not converted, not part of what the screen shows).
void write_raw(const char* bytes, std::size_t size);

// Replaces the whole-screen redraw while a line is edited: the editor draws its line itself.
void set_redraw(void (*redraw)());

// Clears the screen and shows again what stood on it up to the line the cursor is on.
void redraw_before_last_line();

// The next piece of a line typed in the user's own modes (the terminal's echo and line editing), as a
// line of a terminal is read where no line editor is at hand.
std::size_t read_plain_line(char* buffer, std::size_t capacity);

}  // namespace terminal

// Sets the editor up for the terminal on standard input and output, in the user's modes; false when it
// cannot be.
bool line_editor_start();

// The next piece of the current line as platform::read_line gives it, editing a new line under `rule`
// when the last one has been handed out. 0 only when the terminal has gone.
std::size_t line_editor_read(char* buffer, std::size_t capacity, platform::line_rule rule);
