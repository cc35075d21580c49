// The console on Windows: the command interpreter's cls, color and pause, _getch, and the console's own
// wide-character text functions, so that GBK text shows right whatever code page the console is set to.
//
// When standard output or input is not a console (a file, a pipe) the bytes pass unchanged, and the
// console commands act as the POSIX layer does off a terminal: the same bytes come out on both systems.
#include "console/platform.h"

#include "console/terminal/byte_line.h"
#include "text/gbk.h"

#include <windows.h>

#include <conio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE output_handle = INVALID_HANDLE_VALUE;
HANDLE input_handle = INVALID_HANDLE_VALUE;
bool output_is_console;
bool input_is_console;
bool input_closed;

bool is_console(HANDLE handle) {
    DWORD mode;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// --- output -------------------------------------------------------------------------------------------------

void write_bytes(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD piece = size > 65536 ? 65536 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(output_handle, data, piece, &written, nullptr) || written == 0) return;  // output gone
        data += written;
        size -= written;
    }
}

void write_wide(const wchar_t* text, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(output_handle, text, static_cast<DWORD>(length), &written, nullptr) || written == 0)
            return;
        text += written;
        length -= written;
    }
}

// A GBK lead byte that ended the last write; the next write brings its second byte.
unsigned char carried_lead;
bool carrying;

// GBK bytes to the console as UTF-16, a piece at a time. Each piece ends on a whole character; a lead byte
// without a valid second byte is shown as '?'.
void write_converted(const char* bytes, std::size_t size) {
    constexpr std::size_t piece_capacity = 2048;
    char piece[piece_capacity + 2];
    wchar_t wide[piece_capacity + 2];
    std::size_t used = 0;
    while (used < size) {
        std::size_t length = 0;
        while (used < size && length < piece_capacity) {
            unsigned char byte = static_cast<unsigned char>(bytes[used]);
            if (carrying) {
                carrying = false;
                if (is_gbk_trail(byte)) {
                    piece[length++] = static_cast<char>(carried_lead);
                    piece[length++] = static_cast<char>(byte);
                    ++used;
                } else {
                    piece[length++] = '?';
                }
                continue;
            }
            if (!is_gbk_lead(byte)) {
                piece[length++] = static_cast<char>(byte);
                ++used;
            } else if (used + 1 == size) {
                carried_lead = byte;
                carrying = true;
                ++used;
            } else if (is_gbk_trail(static_cast<unsigned char>(bytes[used + 1]))) {
                piece[length++] = static_cast<char>(byte);
                piece[length++] = bytes[used + 1];
                used += 2;
            } else {
                piece[length++] = '?';
                ++used;
            }
        }
        if (length == 0) break;
        int converted = MultiByteToWideChar(gbk_code_page, 0, piece, static_cast<int>(length), wide,
                                            static_cast<int>(sizeof wide / sizeof wide[0]));
        if (converted > 0) write_wide(wide, static_cast<std::size_t>(converted));
    }
}

void write_text(const char* bytes, std::size_t size) {
    if (output_is_console) write_converted(bytes, size);
    else write_bytes(bytes, size);
}

// --- colours, put back on every way out -----------------------------------------------------------------------

WORD starting_attributes;
volatile LONG colours_changed;

// Gives the whole window the colours it had before the program started. Only console calls: this also
// runs on the console's control thread.
void restore_colours() {
    if (!output_is_console || InterlockedExchange(&colours_changed, 0) == 0) return;
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(output_handle, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD filled = 0;
    FillConsoleOutputAttribute(output_handle, starting_attributes, cells, COORD{0, 0}, &filled);
    SetConsoleTextAttribute(output_handle, starting_attributes);
}

BOOL WINAPI on_console_control(DWORD) {
    restore_colours();
    return FALSE;  // the system's own handling ends the process
}

void restore_at_exit() { restore_colours(); }

// --- input --------------------------------------------------------------------------------------------------

// One byte of redirected standard input, or -1 at its end.
int read_byte() {
    if (input_closed) return -1;
    unsigned char byte;
    DWORD got = 0;
    if (ReadFile(input_handle, &byte, 1, &got, nullptr) && got == 1) return byte;
    input_closed = true;  // the end of the file, a closed pipe, or a read error
    return -1;
}

// A character of the last console read held back for the next one: a '\r' whose '\n' did not fit, or the
// first half of a surrogate pair.
wchar_t held_back;
bool at_line_start = true;

// One console read. ReadConsoleW returns at most one line and keeps what does not fit for the next call,
// so this never reads past the line end. The line end "\r\n" becomes "\n", as the runtime's text mode
// gives it.
std::size_t read_console_line(char* buffer, std::size_t capacity) {
    // A wide character becomes at most two GBK bytes.
    constexpr std::size_t wide_capacity = 2048;
    wchar_t wide[wide_capacity];
    std::size_t room = capacity / 2 < wide_capacity ? capacity / 2 : wide_capacity;
    for (;;) {
        std::size_t length = 0;
        if (held_back != 0) {
            wide[length++] = held_back;
            held_back = 0;
        }
        DWORD got = 0;
        if (!ReadConsoleW(input_handle, wide + length, static_cast<DWORD>(room - length), &got, nullptr)) {
            got = 0;
            if (length == 0) {  // the console went away
                input_closed = true;
                return 0;
            }
        } else if (got == 0 && length == 0) {
            continue;  // a read broken off by Ctrl+C: the console's own handling decides what follows
        }
        length += got;

        // Ctrl+Z, then Enter, at the start of a line is the console's end of input.
        if (at_line_start && wide[0] == 0x1A) {
            input_closed = true;
            return 0;
        }
        if (length >= 2 && wide[length - 2] == L'\r' && wide[length - 1] == L'\n') {
            wide[length - 2] = L'\n';
            --length;
        } else if (got > 0 && (wide[length - 1] == L'\r' || IS_HIGH_SURROGATE(wide[length - 1]))) {
            held_back = wide[--length];  // its partner comes with the next read
        }
        if (length == 0) continue;

        int converted = WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(length),
                                            buffer, static_cast<int>(capacity), "?", nullptr);
        if (converted <= 0) return 0;
        at_line_start = buffer[converted - 1] == '\n';
        return static_cast<std::size_t>(converted);
    }
}

}  // namespace

namespace platform {

void start() {
    output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    output_is_console = is_console(output_handle);
    input_is_console = is_console(input_handle);
    if (output_is_console) {
        CONSOLE_SCREEN_BUFFER_INFO screen;
        if (GetConsoleScreenBufferInfo(output_handle, &screen)) starting_attributes = screen.wAttributes;
        else starting_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    }
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(on_console_control, TRUE);
}

void start_for_messages() { start(); }  // the console's modes are only changed by the reads

void write_out(const char* bytes, std::size_t size) { write_text(bytes, size); }

// The tools' short messages: on a console shown as UTF-16, elsewhere the bytes unchanged.
void write_error(const char* bytes, std::size_t size) {
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (!is_console(errors)) {
        WriteFile(errors, bytes, static_cast<DWORD>(size), &written, nullptr);
        return;
    }
    wchar_t wide[4096];
    int length = MultiByteToWideChar(gbk_code_page, 0, bytes, static_cast<int>(size), wide,
                                     static_cast<int>(sizeof wide / sizeof wide[0]));
    if (length > 0) WriteConsoleW(errors, wide, static_cast<DWORD>(length), &written, nullptr);
}

// The command line comes in the system's code page, GBK on a Chinese system.
std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    std::memcpy(out, text, size);
    return size;
}

std::size_t read_line(char* buffer, std::size_t capacity, line_rule) {
    if (input_closed) return 0;
    if (input_is_console) return read_console_line(buffer, capacity);
    return read_byte_line(buffer, capacity, read_byte);
}

int read_key() {
    if (!input_is_console) return read_byte();
    return _getch() & 0xFF;
}

// _getch hands out both codes of a key press itself; this layer keeps no keys of its own.
void forget_typed_keys() {}

void clear_screen() {
    if (output_is_console) std::system("cls");
    else write_bytes("\f", 1);
}

void set_colors(int background, int foreground) {
    if (!output_is_console) return;
    char command[16];
    std::snprintf(command, sizeof command, "color %X%X", background & 15, foreground & 15);
    InterlockedExchange(&colours_changed, 1);
    std::system(command);
}

void move_cursor(int x, int y) {
    if (!output_is_console) return;
    SetConsoleCursorPosition(output_handle, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

void wait_for_key() {
    if (output_is_console && input_is_console) {
        std::system("pause");
        return;
    }
    write_text(pause_prompt.data(), pause_prompt.size());
    int key = read_key();
    if (input_is_console && (key == 0 || key == 224)) _getch();  // the pause takes the whole key press
    write_text("\n", 1);
}

void sleep_ms(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void end_process(int status) {
    restore_colours();
    std::exit(status);
}

// The console's Ctrl-C and closing end the program as they always have.
void set_last_words(void (*)()) {}

}  // namespace platform
