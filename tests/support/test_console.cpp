#include "support/test_console.h"

#include "console/console.h"
#include "console/console_reset.h"
#include "console/platform.h"

#include <cstring>

namespace {

std::string script;
std::size_t position;
std::vector<test_console::event> recorded;
std::string error_text;
void (*input_check)();

void record(test_console::event::kind_t kind, std::string text = {}, int a = 0, int b = 0) {
    recorded.push_back({kind, std::move(text), a, b});
}

}  // namespace

namespace test_console {

void reset(std::string_view input) {
    console_reset();
    script.assign(input);
    position = 0;
    recorded.clear();
    error_text.clear();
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

std::string_view unread_input() { return std::string_view(script).substr(position); }

void on_each_input(void (*check)()) { input_check = check; }

}  // namespace test_console

namespace platform {

void start() {}

void write_out(const char* bytes, std::size_t size) { record(test_console::event::text, std::string(bytes, size)); }

void write_error(const char* bytes, std::size_t size) { error_text.append(bytes, size); }

std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    std::memcpy(out, text, size);
    return size;
}

std::size_t read_line(char* buffer, std::size_t capacity) {
    if (input_check != nullptr) input_check();
    record(test_console::event::line_read);
    std::size_t length = 0;
    while (length < capacity && position < script.size()) {
        char c = script[position++];
        buffer[length++] = c;
        if (c == '\n') break;
    }
    return length;
}

int read_key() {
    if (input_check != nullptr) input_check();
    record(test_console::event::key_read);
    if (position >= script.size()) return -1;
    return static_cast<unsigned char>(script[position++]);
}

void clear_screen() { record(test_console::event::clear); }

void set_colors(int background, int foreground) { record(test_console::event::colour, {}, background, foreground); }

void move_cursor(int x, int y) { record(test_console::event::cursor, {}, x, y); }

void wait_for_key() {
    record(test_console::event::pause);
    write_out(pause_prompt.data(), pause_prompt.size());
    read_key();
    write_out("\n", 1);
}

void sleep_ms(int milliseconds) { record(test_console::event::sleep, {}, milliseconds); }

void end_process(int status) {
    record(test_console::event::exit, {}, status);
    throw test_console::program_ended{status};
}

}  // namespace platform
