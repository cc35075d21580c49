// What the console needs of the platform it runs on. Each program links one implementation:
// the POSIX terminal, the Windows console, or the tests' scripted console.
#pragma once

#include "console/completion_source.h"

#include <cstddef>
#include <string_view>

namespace platform {

// What the command interpreter's "pause" shows before it waits.
inline constexpr std::string_view pause_prompt = "请按任意键继续. . .";

// The line on standard error when the screen (standard output) cannot be written: start, reason, end.
inline constexpr std::string_view screen_lost_start = "无法写入屏幕（标准输出）：";
inline constexpr const char* screen_full_reason = "磁盘空间不足";
inline constexpr const char* screen_closed_reason = "读取的一方已关闭";
inline constexpr const char* screen_failed_reason = "输入输出错误";
inline constexpr std::string_view screen_lost_end = "，程序结束。";

void start();
// The locale's character set alone, for a tool that only writes: the terminal's modes, colours and what
// is typed ahead for the shell are left as they are.
void start_for_messages();

// GBK bytes out, converted for the terminal where it needs it.
void write_out(const char* bytes, std::size_t size);

// Text that is no GBK of the program's (UTF-8 when `utf8`, or GBK, a file's content) to a console that
// takes characters: true once written there; false where standard output takes the bytes themselves.
bool write_console_text(const char* bytes, std::size_t size, bool utf8);

// True once a write to standard output has failed: it took not all the bytes given to it.
bool output_failed();

// True when standard output is a terminal (a console), which control bytes drive.
bool output_is_terminal();

// True when keys come from a keyboard (standard input is a terminal, a console), not a pipe or a file.
bool input_is_terminal();

// The window's size in columns and rows where the output is a terminal that tells it; 0 and 0 through a
// pipe or a file, or at a terminal that tells nothing (a dumb one), where the screens keep their own layout.
struct window_size {
    int columns = 0;
    int rows = 0;
};
window_size output_window();

// GBK bytes to standard error, converted as write_out converts them.
void write_error(const char* bytes, std::size_t size);

// Text of the command line (in the terminal's character set; on Windows UTF-8, from the wide command line)
// as GBK into `out`, which has room for `size` bytes (GBK is never longer); the bytes written.
std::size_t text_to_gbk(const char* text, std::size_t size, char* out);

// What the line about to be read is for, so that a terminal's line editor refuses at once, with the bell,
// what the read would not keep as it is shown: a text field takes no blank and at most `most_bytes` GBK
// bytes; a number field does not end on a number with more text behind it. Redirected input passes as
// it comes, whatever the rule.
struct line_rule {
    enum kind_t { any, text, whole_number, decimal_number } kind = any;
    std::size_t most_bytes = 0;  // text: the bytes the field keeps
    // text: what Tab completes the line from at a terminal; none, and Tab is refused as a blank is.
    const completion_source* completions = nullptr;
};

// The next piece of the current input line, in GBK: at most `capacity` bytes (capacity >= 256), ending
// with the line end when the line ends within them. 0 only at end of input. Never reads past a line end.
// `rule` is for a line that begins with this piece.
// At a terminal, Esc (or Ctrl-D on an empty line) asks to leave the dialogue for the menu: the line typed
// so far is dropped and the read gives `line_back_to_menu` in place of a size.
inline constexpr std::size_t line_back_to_menu = static_cast<std::size_t>(-1);
std::size_t read_line(char* buffer, std::size_t capacity, line_rule rule = {});

// One key code 0..255 without echo, or -1 at end of input.
int read_key();

// What draws the screen anew, laid out for the window, when the window's size changes while a key is
// awaited (the menu); nullptr: the screen is drawn again as it stood. A platform that cannot tell a change
// of size ignores it.
void set_resize_redraw(void (*draw)());

// Wipes whatever the platform still holds of the keys read so far (the codes of a key press not yet
// handed out among them): called once the keys of a password have been used.
void forget_typed_keys();

void clear_screen();
void set_colors(int background, int foreground);  // legacy console palette indexes 0..15
void move_cursor(int x, int y);
void wait_for_key();
void sleep_ms(int milliseconds);
// Ends the process. Where the program's last line would vanish with its window (a console of its own), it
// waits for a key first, unless the program ends by its farewell.
[[noreturn]] void end_process(int status, bool by_farewell = false);

// What the program does before Ctrl-C, SIGTERM or SIGHUP ends it, called from the program's own flow at
// its next wait (a key or line read, a sleep), never from the signal handler; then the terminal is restored
// and the signal ends the program as it would have. Without it those signals end the program at once.
void set_last_words(void (*last_words)());

}  // namespace platform
