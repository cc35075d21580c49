/*
 * Stands in for the platform layer: typed input comes from a script string, and screen changes,
 * reads, pauses and sleeps are recorded as events in the order they happen. A test loads the
 * script and looks at the record through test_console, while the program under test calls the
 * functions in platform. Both work on the same file-level state, so there is one session at a
 * time, begun by reset().
 */
#include "support/test_console.h"

#include "console/console.h"
#include "console/platform.h"
#include "text/charset.h"
#include "text/typed_text.h"

#include <cstring>

namespace {

std::string script;
std::size_t position;
std::vector<test_console::event> recorded;
std::string error_text;
void (*input_check)();
bool utf8;
bool terminal_output;
bool esc_leads_back;
int window_columns;  // the window's size at a terminal; 0 for one that tells none
int window_rows;
held_back_byte held;            // a byte that begins the next line piece or key
unsigned char queued_codes[4];  // the GBK codes of a key press not yet handed out
std::size_t queued_count;
std::size_t queued_next;

// A held byte was taken from the script earlier, so it comes first. The unsigned cast keeps byte
// FF at 255, apart from the -1 that means the script is used up.
int next_byte() {
    if (held.holds()) return held.take();
    if (position >= script.size()) return -1;
    return static_cast<unsigned char>(script[position++]);
}

void record(test_console::event::kind_t kind, std::string text = {}, int a = 0, int b = 0) {
    recorded.push_back({kind, std::move(text), a, b});
}

void record_text(const char* bytes, std::size_t size) { record(test_console::event::text, std::string(bytes, size)); }

}  // namespace

namespace test_console {

// Input, events and half-read keys start afresh, but the UTF-8, terminal, Esc and window settings
// and the input check keep their values. A test that changes one must put it back.
void reset(std::string_view input) {
    console_reset();
    script.assign(input);
    position = 0;
    recorded.clear();
    error_text.clear();
    held = held_back_byte{};
    queued_count = queued_next = 0;
}

const std::vector<event>& events() { return recorded; }

std::string output() {
    std::string all;
    for (const event& e : recorded) {
        if (e.kind == event::text) all += e.bytes;
        if (e.kind == event::clear) all += '\f';
    }
    return all;
}

int slept_ms() {
    int total = 0;
    for (const event& e : recorded)
        if (e.kind == event::sleep) total += e.a;
    return total;
}

const std::string& error_output() { return error_text; }

// A byte held back is already past `position`, so it does not count as unread.
std::string_view unread_input() { return std::string_view(script).substr(position); }

void speak_utf8(bool on) {
    if (on && !open_utf8_conversion()) throw program_ended{-1};  // no conversion to test with
    utf8 = on;
}

void on_each_input(void (*check)()) { input_check = check; }

void output_to_terminal(bool on) { terminal_output = on; }

void escape_leads_back(bool on) { esc_leads_back = on; }

void at_a_window(int columns, int rows) {
    window_columns = columns;
    window_rows = rows;
}

}  // namespace test_console

namespace platform {

void start() {}
void start_for_messages() {}

// The program's text is GBK; with utf8 on, the events hold it converted to UTF-8.
void write_out(const char* bytes, std::size_t size) {
    if (utf8) gbk_to_utf8(bytes, size, record_text);
    else record_text(bytes, size);
}

bool output_is_terminal() { return terminal_output; }

bool output_failed() { return false; }

bool write_console_text(const char*, std::size_t, bool) { return false; }

// One switch answers for both directions, so a session has input and output at a terminal or
// neither.
bool input_is_terminal() { return terminal_output; }

void set_resize_redraw(void (*)()) {}  // the scripted window never changes its size

window_size output_window() { return terminal_output ? window_size{window_columns, window_rows} : window_size{}; }

void write_error(const char* bytes, std::size_t size) { error_text.append(bytes, size); }

// Takes the text as GBK already and copies it unchanged, so `out` needs room for `size` bytes.
std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    std::memcpy(out, text, size);
    return size;
}

std::size_t read_line(char* buffer, std::size_t capacity, line_rule rule) {
    // Runs before anything is taken from the script or recorded, so the check sees the state in
    // which the program waits for input.
    if (input_check != nullptr) input_check();
    std::string offered;
    if (rule.completions != nullptr) {
        for (int k = 0; k < rule.completions->count; ++k) {
            std::string_view text = rule.completions->text(rule.completions->context, k);
            if (!text.empty()) offered.append(text).push_back('\n');
        }
    }
    // The event carries the non-empty completions, one a line, with the rule's kind in a and its
    // byte limit in b.
    record(test_console::event::line_read, offered, rule.kind, static_cast<int>(rule.most_bytes));
    // At a terminal an Esc that begins a line is the key that leaves the dialogue for the menu.
    if (esc_leads_back && !utf8 && !held.holds() && position < script.size() && script[position] == '\x1b') {
        ++position;
        return line_back_to_menu;
    }
    if (utf8) return read_utf8_line_piece(buffer, capacity, next_byte, held);
    // A piece ends after a newline, at capacity or with the script. With a capacity of 4,
    // "abcdef\n" comes as "abcd" and then "ef\n"; a length of 0 for a non-zero capacity means the
    // script is used up.
    std::size_t length = 0;
    while (length < capacity) {
        int c = next_byte();
        if (c < 0) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return length;
}

int read_key() {
    // One typed character can give several GBK codes. The later ones are handed out here with no
    // check and no event, so one key press is recorded as one key.
    if (queued_next < queued_count) return queued_codes[queued_next++];
    if (input_check != nullptr) input_check();
    record(test_console::event::key_read);
    int byte = next_byte();
    // The -1 for a used-up script is below 0x80 too, so it is returned here as it is.
    if (!utf8 || byte < 0x80) return byte;
    char codes[4];
    queued_count = read_utf8_key(static_cast<unsigned char>(byte), next_byte, held, codes);
    std::memcpy(queued_codes, codes, queued_count);
    queued_next = 1;
    return queued_codes[0];
}

// Drops only the codes left from a key press already read. The rest of the script stays, so a test
// can script keys that are read after this call.
void forget_typed_keys() {
    record(test_console::event::keys_forgotten);
    std::memset(queued_codes, 0, sizeof queued_codes);
    queued_count = queued_next = 0;
}

void clear_screen() { record(test_console::event::clear); }

void set_colors(int background, int foreground) { record(test_console::event::colour, {}, background, foreground); }

void move_cursor(int x, int y) { record(test_console::event::cursor, {}, x, y); }

void wait_for_key() {
    record(test_console::event::pause);
    write_out(pause_prompt.data(), pause_prompt.size());
    // Reading the key records an event of its own, so a pause leaves four kinds of trace in order:
    // pause, prompt text, key and newline text.
    read_key();
    queued_next = queued_count;  // the pause takes the whole key press
    write_out("\n", 1);
}

void sleep_ms(int milliseconds) { record(test_console::event::sleep, {}, milliseconds); }

void end_process(int status, bool) {
    record(test_console::event::exit, {}, status);
    // The exception takes the place of a real exit: the program's code after the call does not
    // run, and the test process lives on to look at the events.
    throw test_console::program_ended{status};
}

// No signal reaches a scripted session.
void set_last_words(void (*)()) {}

}  // namespace platform
