// The one door to the terminal: every text out and every key or line in passes through here.
//
// Texts are GBK bytes inside the program. Where the terminal speaks another character set the platform
// layer converts at the door, so reads see GBK and the data file holds GBK.
//
// Output is buffered and written out before every sleep, key read, line read and console command.
//
// Line reads take standard input one line at a time and never read ahead past a line end; what a read
// leaves of a line stays pending for the next line read. Key reads take the next key from the keyboard
// (off a terminal: the next byte of standard input after the current line), never from a pending line.
// Memory stays bounded whatever the length of a line: tokens and numbers of any length are read whole, and
// when a key read comes amid a line longer than the line buffer (4096 bytes), what does not fit of that
// line is passed over and the rest stays pending, still ended by its line end.
#pragma once

#include "console/completion_source.h"

#include <cstddef>
#include <span>
#include <string_view>

inline constexpr int end_of_input = -1;

#if defined(__GNUC__)
#define CONSOLE_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define CONSOLE_PRINTF_FORMAT
#endif

// Sets up the terminal side once, before anything is shown; undone on every way out of the program.
void console_start();
// For a tool that reads no keys and no lines: text out in the locale's character set, and nothing else
// done to the terminal.
void console_start_for_messages();

// --- text out ---------------------------------------------------------------------------------------------
void out_printf(const char* format, ...) CONSOLE_PRINTF_FORMAT;
void out_puts(std::string_view text);   // the text and a line end
void out_text(std::string_view text);   // the text alone
// A text as a data file holds it, which anyone may have written: on a terminal each control byte shows as
// '?', so that nothing stored moves the cursor, clears the screen, sets the title or rings the bell;
// elsewhere (a pipe, a file) the bytes go out as they are.
void out_stored_text(std::string_view text);
// A file's text (UTF-8 when `utf8`, otherwise GBK) for a console that shows characters rather than bytes
// (the Windows console): written there as the characters it stands for, and true. False, with nothing
// written, where standard output takes bytes (a file, a pipe, a POSIX terminal), for the caller to write
// them as they are.
bool out_text_to_console(std::span<const unsigned char> text, bool utf8);
void out_putchar(char c);
void out_decimal(double value);  // as "%lf" shows it
void out_integer(int value, int digits = 1);  // as "%0*d" shows it: at least `digits` places, the sign among them
void out_repeat(char c, int times);
void out_flush();
// Writes out what is pending; false when standard output has refused a write since the start (a full
// disk, a closed pipe), so that a tool whose output is its answer can say it was not given.
bool out_all_written();

// --- console operations -----------------------------------------------------------------------------------
void clear_screen();                 // blank window, cursor top left; the colours stay
void set_color(const char* code);    // the console colour attribute: "A" (over black) or "08" (background, foreground)
void wait_for_key();                 // the platform's "press any key" prompt, then one key
void sleep_ms(int milliseconds);
void goto_xy(int x, int y);          // zero-based column x, row y
[[noreturn]] void console_exit(int status);  // restores the terminal, then ends the process
// The end after the farewell, the last thing the program shows: status 0, and no key awaited where a window
// of the program's own closes with it.
[[noreturn]] void console_exit_after_farewell();
// When Ctrl-C, SIGTERM or SIGHUP ends the program: `last_words` runs first, in the program's own flow
// (at the wait the signal interrupted, which does not return), and what it writes is shown; then the
// terminal is restored and the program ends by the signal. Not set, those signals end it at once.
void console_on_ending(void (*last_words)());

// --- keys -------------------------------------------------------------------------------------------------
// One key press, no echo, no Enter needed: 0..255, Enter 13. An arrow or function key gives two codes,
// 224 or 0 first, then the key's scan code. end_of_input when no key can come any more.
int get_key();

// True when the text out goes to a terminal (a console), not to a pipe or a file.
bool text_to_terminal();

// While keys are awaited, `draw` lays the screen out anew when the window's size changes (nullptr: the
// screen stands as it was drawn).
void redraw_on_resize(void (*draw)());

// True when the keys come from a terminal (a console), where a key refused with the bell is heard and not
// taken; false for a pipe or a file, where nobody hears the bell.
bool keys_from_terminal();

// Wipes what the console still holds of the keys read so far, the codes of a key press not yet handed out
// included (they are dropped): for once the keys of a password have been used.
void forget_typed_keys();

// --- line reads -------------------------------------------------------------------------------------------
enum class read_result { ok, no_number, end };

// At a terminal each read says what its line is for, and the line editor holds the line to it key by key:
// a token's line takes no blank and no more bytes than its field keeps, and a number's line does not end
// on a number with more text behind it. The line shows what is stored; nothing of it is left for a later
// read. Redirected input is read byte for byte as below.

// "%s": skips blanks and line ends, takes the next run of non-blank bytes. A token longer than the buffer
// is consumed whole and kept cut to size - 1 bytes on a character boundary. At end of input the buffer
// holds an empty text and the result is false. `field_size` is the field the token is for when it is
// smaller than the buffer (a key compared with a field): at a terminal the line holds field_size - 1
// bytes at most. `completions` are the texts Tab completes the line from at a terminal (none: Tab is
// refused); redirected input knows no completion.
bool read_token(std::span<char> buffer, std::size_t field_size = 0, const completion_source& completions = {});

// "%d": skips blanks and line ends, takes an optionally signed decimal integer. A value past the 32-bit
// range is held at its nearest end (INT_MIN or INT_MAX). When no number can start there, nothing is stored
// and the input stays pending (no_number).
read_result read_int(int& value);

// "%lf": as read_int, for a decimal number with optional fraction and exponent (35, 35.5, 3.55e1, .5).
read_result read_double(double& value);

// "%c" / getchar: the next byte of the current line, a blank or line end included; end_of_input at the end.
int read_char();

// fflush(stdin): drops what is left of the current line, so the next line read waits for a new line.
void discard_input();

// True once standard input has ended. From then on no read waits: what is left of the current line can
// still be read, and every read past it reports the end at once.
bool input_ended();


// --- back to the menu -------------------------------------------------------------------------------------
// At a terminal, Esc (or Ctrl-D on an empty line) at any prompt of a dialogue leads back to the menu. From
// then on every line read finds nothing, as at the end of input, so that the dialogue ends as its own end
// of input ends it: what it accepted stays (and is saved as its end saves it), a half-typed book or change
// is dropped. The menu forgets the request before it reads its next key. Never through a pipe or a file.
bool going_back_to_menu();
void back_at_menu();

// --- the window ---------------------------------------------------------------------------------------------
// The columns and rows of the terminal's window, or 0 and 0 through a pipe or a file (and at a terminal
// that tells none): the screens are then laid out as they always are.
struct window_extent {
    int columns = 0;
    int rows = 0;
};
window_extent console_window();
// The columns of the terminal's window, 80 where it tells none.
int out_columns();
// True at a terminal narrower than the 120 columns the screens are laid out for: their tabs are then
// shown in proportion to the window's width.
bool narrower_than_screens();

// --- paging -------------------------------------------------------------------------------------------------
// While one lives, text longer than the window stops at each window-full, at a terminal, with one prompt
// line: Space shows the next window-full, Enter (or Down) the next line, q (or Esc) the rest without
// stopping. The rows are counted from the top of the screen, as the text follows a clear. Through a pipe
// or a file nothing stops.
class paged_output {
public:
    paged_output();
    ~paged_output();
    paged_output(const paged_output&) = delete;
    paged_output& operator=(const paged_output&) = delete;
};

// --- standard error ---------------------------------------------------------------------------------------
// One line of a tool's message on standard error, converted for the terminal as all text out is. What is
// pending for standard output goes out first.
void err_puts(std::string_view text);
void err_printf(const char* format, ...) CONSOLE_PRINTF_FORMAT;  // the same, printf-formatted

// A text from the command line, which comes in the terminal's character set (on Windows as UTF-8, from the
// wide command line), as GBK in `out` (cut to fit).
std::string_view command_line_text(std::string_view text, std::span<char> out);

// --- sessions in one process --------------------------------------------------------------------------------
// Forgets unwritten output, pending input and the end-of-input mark, so that one process can run
// session after session (the scripted tests and the fuzz targets do).
void console_reset();
