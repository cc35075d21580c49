// The line editor of the tools, which read no typed line: the terminal is driven as the programs drive
// it, and a line, should one be read, is typed in the terminal's own modes. The tools link no
// line-editing or terminal library.
#include "console/terminal/terminal_posix.h"

bool line_editor_start() { return true; }

std::size_t line_editor_read(char* buffer, std::size_t capacity, platform::line_rule) {
    return terminal::read_plain_line(buffer, capacity);
}
