// The platform-independent half of the console: output buffering, the line reads and the key reads.
#include "console/console.h"

#include "console/decimal_text.h"
#include "console/platform.h"
#include "text/gbk.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// --- output ---------------------------------------------------------------------------------------------

constexpr std::size_t out_capacity = 16384;
char out_buffer[out_capacity];
std::size_t out_size;

// What does not fit behind the pending text goes out in buffer-fulls.
[[gnu::noinline]] void append_in_pieces(const char* data, std::size_t size) {
    while (size > 0) {
        if (out_size == out_capacity) out_flush();
        std::size_t take = std::min(size, out_capacity - out_size);
        std::memcpy(out_buffer + out_size, data, take);
        out_size += take;
        data += take;
        size -= take;
    }
}

void append_bytes(const char* data, std::size_t size) {
    if (size > out_capacity - out_size) {
        append_in_pieces(data, size);
        return;
    }
    std::memcpy(out_buffer + out_size, data, size);  // nearly always: the text fits behind what is pending
    out_size += size;
}

// --- the layout for the window ---------------------------------------------------------------------------------

// The screens are laid out for a window of this many columns. In a narrower one, at a terminal, each tab
// reaches the column its tab stop would have in proportion to the window's width, so that no row wraps;
// a pipe or a file gets the tabs as they are.
constexpr int laid_out_for_columns = 120;
constexpr int tab_width = 8;

struct narrow_layout {
    bool looked = false;  // the window has been asked for its width
    int columns = 0;      // the window's width when it is narrower than the screens; 0 otherwise
    int laid_out = 0;     // the column the text has reached in the screens' own layout
    int shown = 0;        // and in the window
} layout;

// --- paging -----------------------------------------------------------------------------------------------------

struct page_state {
    bool on;           // a paged text is being written to a terminal
    int rows_left;     // the rows it may still fill before it stops
    int column;        // the column reached on the current row
    int columns;       // the window's width, as it was at the last stop
} pages;

constexpr std::string_view page_prompt = "-- 空格键：下一屏  回车键：下一行  q：直到末尾 --";

// The window's rows (0 where there is no window to page in), its columns into `columns`.
int window_rows_now(int& columns) {
    platform::window_size size = platform::output_window();
    columns = size.columns;
    return size.rows > 1 && size.columns > 0 ? size.rows : 0;
}

// The prompt on the last row, one key, the prompt wiped: how far the text goes before it stops again.
void stop_for_a_key() {
    append_bytes(page_prompt.data(), page_prompt.size());
    out_flush();
    for (;;) {
        int key = platform::read_key();
        int rows = window_rows_now(pages.columns);  // a window resized meanwhile pages by its new size
        bool next_window = key == ' ';
        bool next_line = key == '\r' || key == '\n';
        if (key == 0 || key == 224) {
            int scan = platform::read_key();
            next_window = scan == 81;  // Page Down
            next_line = scan == 80;    // Down
            if (scan < 0) key = end_of_input;
        }
        bool to_the_end = key == 'q' || key == 'Q' || key == 27 || key == end_of_input || rows == 0;
        if (next_window || next_line || to_the_end) {
            append_bytes("\r", 1);
            for (std::size_t k = 0; k < page_prompt.size(); ++k) append_bytes(" ", 1);
            append_bytes("\r", 1);
            pages.on = !to_the_end;
            pages.rows_left = next_window ? rows - 1 : 1;
            pages.column = 0;
            return;
        }
        append_bytes("\a", 1);  // no key of the pager
        out_flush();
    }
}

void append_laid_out(const char* data, std::size_t size);

// Counts the rows the text fills, and stops once it has filled the window.
void append(const char* data, std::size_t size) {
    if (!pages.on) {
        append_laid_out(data, size);
        return;
    }
    std::size_t from = 0;
    for (std::size_t k = 0; k < size; ++k) {
        bool row_ends = data[k] == '\n';
        if (!row_ends && ++pages.column > pages.columns) {
            row_ends = true;  // the row wraps onto the next
            pages.column = 1;
        }
        if (data[k] == '\n') pages.column = 0;
        if (!row_ends || --pages.rows_left > 0) continue;
        std::size_t upto = data[k] == '\n' ? k + 1 : k;
        append_laid_out(data + from, upto - from);
        from = upto;
        stop_for_a_key();
        if (data[k] != '\n') pages.column = 1;
        if (!pages.on) break;
    }
    append_laid_out(data + from, size - from);
}

void look_at_window();

void append_narrowed(const char* data, std::size_t size);

void append_laid_out(const char* data, std::size_t size) {
    if (!layout.looked) look_at_window();
    if (layout.columns == 0) append_bytes(data, size);
    else append_narrowed(data, size);
}

// The tabs spaced out for a window narrower than the screens' layout.
[[gnu::noinline]] void append_narrowed(const char* data, std::size_t size) {
    std::size_t run = 0;  // bytes that go out as they are
    for (std::size_t k = 0; k < size; ++k) {
        char c = data[k];
        if (c != '\t') {
            if (c == '\n' || c == '\r') {
                layout.laid_out = layout.shown = 0;
            } else {
                ++layout.laid_out;  // a GBK character: two bytes, two columns
                ++layout.shown;
            }
            ++run;
            continue;
        }
        append_bytes(data + k - run, run);
        run = 0;
        layout.laid_out = (layout.laid_out / tab_width + 1) * tab_width;
        int column = layout.laid_out * layout.columns / laid_out_for_columns;
        int blanks = std::max(column - layout.shown, 1);  // a tab always parts what stands on both sides
        for (int b = 0; b < blanks; ++b) append_bytes(" ", 1);
        layout.shown += blanks;
    }
    append_bytes(data + size - run, run);
}

// The window's width as it is now, for the text that follows.
void look_at_window() {
    platform::window_size size = platform::output_window();
    int columns = size.columns > 0 && size.rows > 0 && size.columns < laid_out_for_columns ? size.columns : 0;
    layout.looked = true;
    layout.columns = columns;
}

// --- input ----------------------------------------------------------------------------------------------

// What is pending of the current line: line[line_start, line_end). line_complete tells that the line end
// (or the end of input) has been fetched, so nothing more of this line waits in the platform.
constexpr std::size_t line_capacity = 4096;
char line[line_capacity];
std::size_t line_start;
std::size_t line_end;
bool line_complete = true;
bool ended;
bool going_back;  // the user asked to leave the dialogue for the menu

// What the read under way is for: the lines it fetches are typed under this rule.
platform::line_rule next_line_rule;

// Holds a read's rule while it lives; lines fetched outside a read (the rest of a line before a key) are
// free.
class reading_for {
public:
    explicit reading_for(platform::line_rule rule) { next_line_rule = rule; }
    ~reading_for() { next_line_rule = {}; }
    reading_for(const reading_for&) = delete;
    reading_for& operator=(const reading_for&) = delete;
};

std::size_t pending() { return line_end - line_start; }

// Fetches the next piece of input into the line buffer: the rest of the current line, or a new line when
// the current one has been taken whole.
bool fetch() {
    if (ended || going_back) return false;
    std::memmove(line, line + line_start, pending());
    line_end = pending();
    line_start = 0;
    out_flush();
    std::size_t got = platform::read_line(line + line_end, line_capacity - line_end, next_line_rule);
    if (got == platform::line_back_to_menu) {
        going_back = true;
        line_complete = true;
        return false;
    }
    if (got == 0) {
        ended = true;
        line_complete = true;
        return false;
    }
    line_end += got;
    line_complete = line[line_end - 1] == '\n';
    if (line_complete) layout.laid_out = layout.shown = 0;  // the typed line's end moved to a new row
    look_at_window();
    return true;
}

// A key read comes after the current line: the rest of the line is fetched first, so that the key is
// the next byte typed after the line end, never a byte of the line. What the buffer cannot hold of a
// line longer than it is passed over; what it holds (and the line end) stays pending for the next read.
void finish_line() {
    if (line_complete) return;
    std::memmove(line, line + line_start, pending());
    line_end = pending();
    line_start = 0;
    bool cut = false;
    bool line_end_seen = false;
    while (!line_end_seen) {
        char piece[256];
        std::size_t got = platform::read_line(piece, sizeof piece);
        if (got == platform::line_back_to_menu) {
            going_back = true;
            break;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        line_end_seen = piece[got - 1] == '\n';
        std::size_t keep = std::min(got, line_capacity - line_end);
        std::memcpy(line + line_end, piece, keep);
        line_end += keep;
        cut = cut || keep < got;
    }
    line_complete = true;
    if (cut && line_end_seen) line[line_end - 1] = '\n';  // the line kept cut, but still a line
}

// The byte `ahead` places past the read position within the current line, or end_of_input when the line
// (or the input) ends before it. With ahead 0 and the line taken whole, it waits for the next line.
int peek(std::size_t ahead) {
    while (pending() <= ahead) {
        if (line_complete && pending() > 0) return end_of_input;
        if (!fetch()) return end_of_input;
    }
    return static_cast<unsigned char>(line[line_start + ahead]);
}

void take(std::size_t bytes) { line_start += bytes; }

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Skips blanks and line ends, waiting for further lines as needed. False at end of input.
bool skip_blanks() {
    for (;;) {
        int c = peek(0);
        if (c == end_of_input) return false;
        if (!is_blank(c)) return true;
        take(1);
    }
}

// Digits from the read position on, taken one by one.
template <typename Each>
void take_digits(Each each) {
    for (int c = peek(0); is_digit(c); c = peek(0)) {
        each(c);
        take(1);
    }
}

}  // namespace

// --- text out -----------------------------------------------------------------------------------------------

namespace {

// printf-formatted text in `room`; a text longer than the room is kept cut rather than overrun.
std::string_view format_text(std::span<char> room, const char* format, va_list args) {
    int length = std::vsnprintf(room.data(), room.size(), format, args);
    if (length <= 0) return {};
    return std::string_view(room.data(), std::min(static_cast<std::size_t>(length), room.size() - 1));
}

}  // namespace

void out_printf(const char* format, ...) {
    char formatted[1024];  // no text of the programs comes near it
    va_list args;
    va_start(args, format);
    std::string_view text = format_text(formatted, format, args);
    va_end(args);
    append(text.data(), text.size());
}

void out_puts(std::string_view text) {
    append(text.data(), text.size());
    append("\n", 1);
}

void out_text(std::string_view text) { append(text.data(), text.size()); }

void out_putchar(char c) { append(&c, 1); }

void out_decimal(double value) {
    char room[decimal_text_room];
    std::string_view text = decimal_text(value, room);
    append(text.data(), text.size());
}

void out_integer(int value, int digits) {
    char digits_of[10];  // of the magnitude: INT_MIN's has ten
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    auto length = static_cast<int>(std::to_chars(digits_of, digits_of + sizeof digits_of, magnitude).ptr - digits_of);
    char text[32];
    int size = 0;
    if (value < 0) text[size++] = '-';
    for (int zeros = std::min(digits, 20) - size - length; zeros > 0; --zeros) text[size++] = '0';
    std::memcpy(text + size, digits_of, static_cast<std::size_t>(length));
    append(text, static_cast<std::size_t>(size + length));
}

void out_stored_text(std::string_view text) {
    if (!platform::output_is_terminal()) {
        out_text(text);
        return;
    }
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        out_putchar(is_control_byte(byte) ? '?' : c);
    }
}

void out_repeat(char c, int times) {
    char run[128];
    std::memset(run, c, sizeof run);
    for (int left = times; left > 0; left -= static_cast<int>(sizeof run))
        append(run, std::min(static_cast<std::size_t>(left), sizeof run));
}

void out_flush() {
    if (out_size == 0) return;
    platform::write_out(out_buffer, out_size);
    out_size = 0;
}

bool out_text_to_console(std::span<const unsigned char> text, bool utf8) {
    out_flush();
    return platform::write_console_text(reinterpret_cast<const char*>(text.data()), text.size(), utf8);
}

bool out_all_written() {
    out_flush();
    return !platform::output_failed();
}

// --- console operations -------------------------------------------------------------------------------------

void console_start() { platform::start(); }
void console_start_for_messages() { platform::start_for_messages(); }

void clear_screen() {
    out_flush();
    platform::clear_screen();
    layout.laid_out = layout.shown = 0;
    look_at_window();
}

void set_color(const char* code) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::size_t length = std::strlen(code);
    int background = 0;
    int foreground = -1;
    if (length == 1) {
        foreground = digit(code[0]);
    } else if (length == 2) {
        background = digit(code[0]);
        foreground = digit(code[1]);
    }
    // The console refuses equal colours and malformed codes and keeps its colours.
    if (background < 0 || foreground < 0 || background == foreground) return;
    out_flush();
    platform::set_colors(background, foreground);
}

void wait_for_key() {
    finish_line();
    out_flush();
    platform::wait_for_key();
}

void sleep_ms(int milliseconds) {
    out_flush();
    platform::sleep_ms(milliseconds);
    look_at_window();
}

void goto_xy(int x, int y) {
    out_flush();
    platform::move_cursor(x, y);
}

void console_exit(int status) {
    out_flush();
    platform::end_process(status);
}

void console_exit_after_farewell() {
    out_flush();
    platform::end_process(0, true);
}

namespace {
void (*program_last_words)();
}

void console_on_ending(void (*last_words)()) {
    program_last_words = last_words;
    platform::set_last_words([] {
        program_last_words();
        out_flush();
    });
}

// --- keys ---------------------------------------------------------------------------------------------------

int get_key() {
    finish_line();
    out_flush();
    int key = platform::read_key();
    if (key == end_of_input) ended = true;
    look_at_window();
    return key;
}

void forget_typed_keys() { platform::forget_typed_keys(); }

bool keys_from_terminal() { return platform::input_is_terminal(); }

namespace {
void (*resize_draw)();
}

void redraw_on_resize(void (*draw)()) {
    resize_draw = draw;
    platform::set_resize_redraw(draw == nullptr ? nullptr : +[] {
        resize_draw();
        out_flush();
    });
}

bool text_to_terminal() { return platform::output_is_terminal(); }

// --- line reads ---------------------------------------------------------------------------------------------

bool read_token(std::span<char> buffer, std::size_t field_size, const completion_source& completions) {
    if (buffer.empty()) return false;
    std::size_t keeps = field_size > 0 && field_size < buffer.size() ? field_size : buffer.size();
    reading_for typing({platform::line_rule::text, keeps - 1, completions.empty() ? nullptr : &completions});
    std::size_t kept = 0;
    bool cut = false;
    bool found = skip_blanks();
    for (int c = peek(0); found && c != end_of_input && !is_blank(c); c = peek(0)) {
        std::size_t width = 1;
        if (is_gbk_lead(c) && is_gbk_trail(peek(1))) width = 2;
        if (!cut && kept + width <= buffer.size() - 1) {
            std::memcpy(buffer.data() + kept, line + line_start, width);
            kept += width;
        } else {
            cut = true;  // once a character does not fit, nothing behind it is kept either
        }
        take(width);
    }
    buffer[kept] = '\0';
    return found;
}

read_result read_int(int& value) {
    reading_for typing({platform::line_rule::whole_number});
    if (!skip_blanks()) return read_result::end;
    int c = peek(0);
    bool negative = c == '-';
    std::size_t sign = (c == '-' || c == '+') ? 1 : 0;
    if (!is_digit(peek(sign))) return read_result::no_number;
    take(sign);
    long long magnitude = 0;
    take_digits([&](int digit) {
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (digit - '0');
    });
    if (negative) magnitude = -magnitude;
    value = static_cast<int>(std::clamp<long long>(magnitude, INT_MIN, INT_MAX));
    return read_result::ok;
}

read_result read_double(double& value) {
    reading_for typing({platform::line_rule::decimal_number});
    if (!skip_blanks()) return read_result::end;
    std::size_t sign = (peek(0) == '-' || peek(0) == '+') ? 1 : 0;
    bool starts = is_digit(peek(sign)) || (peek(sign) == '.' && is_digit(peek(sign + 1)));
    if (!starts) return read_result::no_number;

    // The number goes to strtod as its significant digits and one exponent, so that a number of any
    // length reads as its value: leading zeros only move the exponent, and of the digits past the most
    // that can decide a double's rounding (767) only whether one of them was not zero counts.
    constexpr std::size_t most_digits = 800;
    char text[most_digits + 32];
    std::size_t length = 0;
    std::size_t digits = 0;
    bool dropped_nonzero = false;
    long long shift = 0;  // the value is the digits kept times ten to this
    if (peek(0) == '-') text[length++] = '-';
    take(sign);
    take_digits([&](int digit) {
        if (digits == 0 && digit == '0') return;
        if (digits < most_digits) {
            text[length++] = static_cast<char>(digit);
            ++digits;
        } else {
            ++shift;
            dropped_nonzero = dropped_nonzero || digit != '0';
        }
    });
    if (peek(0) == '.') {
        take(1);
        take_digits([&](int digit) {
            if (digits == 0 && digit == '0') {
                --shift;
            } else if (digits < most_digits) {
                text[length++] = static_cast<char>(digit);
                ++digits;
                --shift;
            } else {
                dropped_nonzero = dropped_nonzero || digit != '0';
            }
        });
    }
    if (digits == 0) {
        text[length++] = '0';
    } else if (dropped_nonzero) {
        text[length++] = '1';  // below every digit that decides the rounding: only says "a little more"
        --shift;
    }
    long long exponent = 0;
    int e = peek(0);
    if (e == 'e' || e == 'E') {
        std::size_t exponent_sign = (peek(1) == '-' || peek(1) == '+') ? 1 : 0;
        if (is_digit(peek(1 + exponent_sign))) {
            bool negative_exponent = peek(1) == '-';
            take(1 + exponent_sign);
            take_digits([&](int digit) {  // held where no length of typing could bring the value back
                if (exponent < 100000000000000000LL) exponent = exponent * 10 + (digit - '0');
            });
            if (negative_exponent) exponent = -exponent;
        }
    }
    // Past this every value is 0 or infinite either way.
    long long scale = std::clamp<long long>(shift + exponent, -100000000, 100000000);
    std::snprintf(text + length, sizeof text - length, "e%lld", scale);
    value = std::strtod(text, nullptr);
    return read_result::ok;
}

int read_char() {
    int c = peek(0);
    if (c != end_of_input) take(1);
    return c;
}

void discard_input() {
    line_start = line_end = 0;
    while (!line_complete) {
        if (!fetch()) break;
        line_start = line_end = 0;
    }
}

bool input_ended() { return ended; }

bool going_back_to_menu() { return going_back; }
void back_at_menu() { going_back = false; }

window_extent console_window() {
    look_at_window();
    platform::window_size size = platform::output_window();
    if (size.columns <= 0 || size.rows <= 0) return {};
    return {size.columns, size.rows};
}

int out_columns() {
    window_extent window = console_window();
    return window.columns > 0 ? window.columns : 80;
}

bool narrower_than_screens() {
    look_at_window();
    return layout.columns > 0;
}

// --- standard error -------------------------------------------------------------------------------------------

void err_puts(std::string_view text) {
    out_flush();
    platform::write_error(text.data(), text.size());
    platform::write_error("\n", 1);
}

void err_printf(const char* format, ...) {
    char formatted[16384];  // room for two file names of the longest a path may be
    va_list args;
    va_start(args, format);
    std::string_view text = format_text(formatted, format, args);
    va_end(args);
    err_puts(text);
}

std::string_view command_line_text(std::string_view text, std::span<char> out) {
    std::size_t size = std::min(text.size(), out.size());
    return std::string_view(out.data(), platform::text_to_gbk(text.data(), size, out.data()));
}

// --- paging ---------------------------------------------------------------------------------------------------

paged_output::paged_output() {
    int columns = 0;
    int rows = window_rows_now(columns);
    pages = {rows > 0, rows - 1, 0, columns};
}

paged_output::~paged_output() { pages.on = false; }

// --- a fresh session in the same process ----------------------------------------------------------------------

void console_reset() {
    out_size = 0;
    line_start = line_end = 0;
    line_complete = true;
    ended = false;
    going_back = false;
    layout = {};
    pages = {};
}
