// The console on Windows: the console's own functions clear it, colour it and write wide-character text,
// so that GBK text shows right whatever code page the console is set to, and _getch takes the keys; no
// command interpreter is started.
//
// When standard output or input is not a console (a file, a pipe) the bytes pass unchanged, and the
// console commands act as the POSIX layer does off a terminal: the same bytes come out on both systems.
#include "console/platform.h"

#include "console/terminal/byte_line.h"
#include "console/terminal/completion.h"
#include "console/terminal/line_rules.h"
#include "console/terminal/terminal_windows.h"
#include "text/charset.h"

#include <windows.h>

#include <conio.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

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

bool output_refused;  // a write to standard output failed

void write_bytes(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD piece = size > 65536 ? 65536 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(output_handle, data, piece, &written, nullptr) || written == 0) {
            output_refused = true;
            return;  // output gone
        }
        data += written;
        size -= written;
    }
}

void write_wide(const wchar_t* text, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(output_handle, text, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
            output_refused = true;
            return;
        }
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

// Whether the last text out ended its line: the last words of a program ended mid-line start a line of their own.
bool at_line_start = true;

// The text out since the last line end, a clear or a cursor move: the prompt of a line read, shown again
// under the list of a Tab.
char last_line[512];
std::size_t last_line_size;

void note_last_line(const char* bytes, std::size_t size) {
    for (std::size_t k = size; k > 0; --k) {
        if (bytes[k - 1] == '\n') {
            bytes += k;
            size -= k;
            last_line_size = 0;
            break;
        }
    }
    std::size_t room = sizeof last_line - last_line_size;
    std::size_t kept = size < room ? size : room;
    std::memcpy(last_line + last_line_size, bytes, kept);
    last_line_size += kept;
}

// Bytes out so far: whether the program's last words said anything.
std::size_t bytes_out;

void write_text(const char* bytes, std::size_t size) {
    bytes_out += size;
    note_last_line(bytes, size);
    if (size > 0) at_line_start = bytes[size - 1] == '\n';
    if (output_is_console) write_converted(bytes, size);
    else write_bytes(bytes, size);
}

// --- colours, put back on every way out -----------------------------------------------------------------------

WORD starting_attributes;
volatile LONG colours_changed;

// Gives every cell of the screen buffer, text already shown included, and the text written from now on
// the colours `attributes`, as the command interpreter's color does.
void paint_screen(WORD attributes) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(output_handle, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD filled = 0;
    FillConsoleOutputAttribute(output_handle, attributes, cells, COORD{0, 0}, &filled);
    SetConsoleTextAttribute(output_handle, attributes);
}

// The window's title while a program runs, and the one it had, given back when it ends.
constexpr wchar_t program_title[] = L"图书信息管理系统";
wchar_t title_before[1024];
volatile LONG title_changed;

void take_title() {
    if (GetConsoleWindow() == nullptr) return;
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetConsoleTitleW(title_before, sizeof title_before / sizeof title_before[0]);
    if (length == 0 && GetLastError() != ERROR_SUCCESS) return;  // no title to give back
    if (SetConsoleTitleW(program_title)) InterlockedExchange(&title_changed, 1);
}

void restore_title() {
    if (InterlockedExchange(&title_changed, 0) != 0) SetConsoleTitleW(title_before);
}

// Gives the whole window the colours (and the title) it had before the program started. Only console
// calls: this also runs on the console's control thread.
void restore_colours() {
    restore_title();
    if (!output_is_console || InterlockedExchange(&colours_changed, 0) == 0) return;
    paint_screen(starting_attributes);
}

// Blanks the whole screen buffer in the colours of the text and puts the cursor at its top left, as the
// command interpreter's cls does.
void blank_screen() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(output_handle, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD filled = 0;
    FillConsoleOutputCharacterW(output_handle, L' ', cells, COORD{0, 0}, &filled);
    FillConsoleOutputAttribute(output_handle, screen.wAttributes, cells, COORD{0, 0}, &filled);
    SetConsoleCursorPosition(output_handle, COORD{0, 0});
}

void restore_at_exit() { restore_colours(); }

// --- the way out by Ctrl+C, Ctrl+Break or a closed window ---------------------------------------------------
// The console calls its control handler on a thread of its own. A program with last words (its save) has
// the handler only mark the ending, which wakes the program's waits; the program says them in its own flow
// at its next wait (a key or line read, a sleep, the pause), then ends as Ctrl+C ends a console program.

void (*program_last_words)();
std::atomic<HANDLE> ending_event{nullptr};  // made once the program has last words; set by the handler
std::atomic<DWORD> ending_by{CTRL_C_EVENT};   // the control event that asked for the end
constexpr UINT ended_by_control = 0xC000013A;  // STATUS_CONTROL_C_EXIT, what Ctrl+C gives a console program
std::atomic<bool> ending_now{false};  // the last words are being said, or wait under the last line

// Started by a double-click: the console is the program's own and closes with it.
bool alone_on_console() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Whether the window would close with the program's last line in it, before anyone could read it.
bool last_line_would_vanish();

// The last line waits for a key; a second Ctrl+C, or the window closed, ends the wait and the program.
void hold_last_line() {
    if (HANDLE ending = ending_event.load(); ending != nullptr) ResetEvent(ending);
    platform::wait_for_key();
}

// The console's input modes while a line is edited, put back when the ending comes in the middle of it
// (the control handler's thread reads it too).
std::atomic<bool> editing{false};
DWORD modes_before_editing;

[[noreturn]] void end_by_control() {
    ending_now = true;
    if (editing) SetConsoleMode(input_handle, modes_before_editing);
    editing = false;
    if (!at_line_start) write_text("\n", 1);
    std::size_t before = bytes_out;
    program_last_words();
    // The line that tells what became of the books stays until a key, unless the window is closing.
    if (bytes_out != before && ending_by.load() <= CTRL_BREAK_EVENT && last_line_would_vanish()) hold_last_line();
    restore_colours();
    ExitProcess(ended_by_control);
}

void end_if_asked() {
    HANDLE ending = ending_event.load();
    if (ending == nullptr || WaitForSingleObject(ending, 0) != WAIT_OBJECT_0) return;
    if (ending_now) {  // asked again while the last line waits
        restore_colours();
        ExitProcess(ended_by_control);
    }
    end_by_control();
}

// Waits for `handle` to be ready, or for the ending, which is served here.
void wait_for_ready(HANDLE handle) {
    HANDLE both[2] = {handle, ending_event.load()};
    WaitForMultipleObjects(both[1] != nullptr ? 2 : 1, both, FALSE, INFINITE);
    end_if_asked();
}

// Sleeps `milliseconds`, cut short by the ending, which is served here.
void sleep_or_end(DWORD milliseconds) {
    HANDLE ending = ending_event.load();
    if (ending == nullptr) {
        Sleep(milliseconds);
        return;
    }
    WaitForSingleObject(ending, milliseconds);
    end_if_asked();
}

}  // namespace

BOOL WINAPI windows_console::control_handler(DWORD type) {
    HANDLE ending = ending_event.load();
    if (ending == nullptr) {
        // Nothing to say: the program ends at once, as Ctrl+C ends a console program; a closed window is
        // the system's own to end.
        if (editing) SetConsoleMode(input_handle, modes_before_editing);
        restore_colours();
        if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) ExitProcess(ended_by_control);
        return FALSE;
    }
    if (!ending_now) ending_by.store(type);
    SetEvent(ending);
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;  // the program ends itself
    // A closed window, a logoff or a shutdown ends the process once this returns (or the system's time for
    // it is up): the program's own end comes first.
    Sleep(10000);
    return FALSE;
}

namespace {

// --- input --------------------------------------------------------------------------------------------------

// Waits until a pipe has a byte to read, or has closed, serving the ending meanwhile. A file never waits.
void wait_for_piped_byte() {
    if (ending_event.load() == nullptr || GetFileType(input_handle) != FILE_TYPE_PIPE) return;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return;
        sleep_or_end(20);  // an anonymous pipe cannot be waited on
    }
}

// One byte of redirected standard input, or -1 at its end.
int read_byte() {
    if (input_closed) return -1;
    wait_for_piped_byte();
    unsigned char byte;
    DWORD got = 0;
    if (ReadFile(input_handle, &byte, 1, &got, nullptr) && got == 1) return byte;
    input_closed = true;  // the end of the file, a closed pipe, or a read error
    return -1;
}

// --- a key at the console ---------------------------------------------------------------------------------

// _getch gives an arrow or a function key as two codes, the second without reading the console.
bool second_code_pending;

bool is_modifier(WORD key) {
    switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN: case VK_APPS: return true;
    default: return false;
    }
}

// Waits until _getch has a key press to give, serving the ending meanwhile (_getch itself cannot be woken).
// What _getch would pass over (key releases, a lone Shift or Ctrl, the mouse, focus, a new window size) is
// taken from the input here.
void wait_for_key_press() {
    for (;;) {
        wait_for_ready(input_handle);
        INPUT_RECORD record;
        DWORD got = 0;
        if (!PeekConsoleInputW(input_handle, &record, 1, &got)) return;  // _getch's own read tells
        if (got == 0) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (record.EventType == KEY_EVENT && key.bKeyDown && !is_modifier(key.wVirtualKeyCode)) return;
        ReadConsoleInputW(input_handle, &record, 1, &got);
    }
}

// --- a line typed at the console ------------------------------------------------------------------------
// The console's own line editing would store any key it does not handle as a control character and any
// character as the code page's '?'; so the line is edited here, key by key, as on a POSIX terminal: a
// character GBK has shows and is stored where the cursor stands, one it lacks is refused with the bell;
// Backspace and Delete take a whole character, the arrows, Home and End move the cursor (Ctrl with an
// arrow by words), Up and Down bring back the lines typed earlier at prompts of the same kind, Enter ends
// the line, and every other key is dropped. The cells each character takes are asked of the console as it
// is written, so a Chinese character is as wide as the console makes it (two cells on Windows).

constexpr std::size_t typed_line_capacity = 4096;  // GBK bytes of one line, its line end not counted

char typed_bytes[typed_line_capacity + 1];
std::size_t typed_size;  // GBK bytes the line holds
// Each character typed: itself, its bytes in the line and where its cells begin on the screen; after the
// last one, where the line ends.
wchar_t typed_wide[typed_line_capacity];
unsigned char typed_widths[typed_line_capacity];
COORD typed_starts[typed_line_capacity + 1];
std::size_t typed_characters;
std::size_t typed_cursor;  // the character the cursor stands on (typed_characters: the line's end)
bool end_typed;          // Ctrl+Z at the start of the line: Enter then ends the input
std::size_t line_given;  // bytes of the finished line handed out so far
bool line_finished;

HANDLE echo_handle = INVALID_HANDLE_VALUE;

COORD cursor_now() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(echo_handle, &screen)) return COORD{0, 0};
    return screen.dwCursorPosition;
}

// Blanks the cells from `start` up to `end`, leaving the cursor where it is.
void blank_cells(COORD start, COORD end) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(echo_handle, &screen)) return;
    long cells = (static_cast<long>(end.Y) - start.Y) * screen.dwSize.X + (end.X - start.X);
    DWORD blanked = 0;
    if (cells > 0) FillConsoleOutputCharacterW(echo_handle, L' ', static_cast<DWORD>(cells), start, &blanked);
}

// Blanks the cells from `start` to the cursor and puts the cursor at `start`.
void erase_back_to(COORD start) {
    blank_cells(start, cursor_now());
    SetConsoleCursorPosition(echo_handle, start);
}

void echo(const wchar_t* text, std::size_t length) {
    if (length > 0) at_line_start = text[length - 1] == L'\n';
    DWORD written = 0;
    WriteConsoleW(echo_handle, text, static_cast<DWORD>(length), &written, nullptr);
}

// The console's own beep; on a terminal under wine it reaches the terminal as its bell.
void bell() { Beep(800, 100); }

// The rule of the field the line is for (platform::line_rule): what a key may add, when Enter may end it.
platform::line_rule typed_rule;

void place_cursor() { SetConsoleCursorPosition(echo_handle, typed_starts[typed_cursor]); }

bool before(COORD a, COORD b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); }

// Writes the line again from its character `from` on (the cursor already there when `cursor_there`),
// noting where each character's cells begin, blanks what stood behind its new end up to `old_end`, and
// puts the cursor back on its character. A write that reaches past the last row scrolls the screen: the
// cells noted before move up with it. A character typed at the end costs one write and one question.
void redraw_from(std::size_t from, COORD old_end, bool cursor_there) {
    if (!cursor_there) SetConsoleCursorPosition(echo_handle, typed_starts[from]);
    COORD start = typed_starts[from];
    for (std::size_t k = from; k < typed_characters; ++k) {
        typed_starts[k] = start;
        echo(&typed_wide[k], 1);
        COORD after = cursor_now();
        if (!before(start, after)) {
            for (std::size_t j = 0; j <= k; ++j) --typed_starts[j].Y;
            --old_end.Y;
        }
        start = after;
    }
    typed_starts[typed_characters] = start;
    if (before(start, old_end)) blank_cells(start, old_end);
    if (typed_cursor != typed_characters || before(start, old_end)) place_cursor();
}

// Puts `character` into the line where the cursor stands, or refuses it with the bell.
void type_character(wchar_t character) {
    key_verdict verdict = judge_key(typed_rule, character, typed_size);
    if (verdict == key_verdict::drop) return;
    char gbk[2];
    std::size_t size = end_typed || verdict == key_verdict::refuse ? 0 : gbk_of_wide(character, gbk);
    if (size == 0 || typed_size + size > typed_line_capacity) {
        bell();
        return;
    }
    COORD old_end = typed_starts[typed_characters];
    std::size_t at = typed_cursor;
    std::memmove(typed_wide + at + 1, typed_wide + at, (typed_characters - at) * sizeof typed_wide[0]);
    std::memmove(typed_widths + at + 1, typed_widths + at, typed_characters - at);
    std::memmove(typed_starts + at + 1, typed_starts + at, (typed_characters - at + 1) * sizeof typed_starts[0]);
    typed_wide[at] = character;
    typed_widths[at] = static_cast<unsigned char>(size);
    ++typed_characters;
    typed_size += size;
    ++typed_cursor;
    redraw_from(at, old_end, true);
}

// Takes the character `at` out of the line, from the screen too.
void remove_character(std::size_t at) {
    COORD old_end = typed_starts[typed_characters];
    typed_size -= typed_widths[at];
    std::memmove(typed_wide + at, typed_wide + at + 1, (typed_characters - at - 1) * sizeof typed_wide[0]);
    std::memmove(typed_widths + at, typed_widths + at + 1, typed_characters - at - 1);
    --typed_characters;
    bool cursor_there = typed_cursor == at;
    if (typed_cursor > at) --typed_cursor;
    redraw_from(at, old_end, cursor_there);
}

void erase_character_before() {
    if (end_typed) {
        end_typed = false;
        erase_back_to(typed_starts[0]);
        return;
    }
    if (typed_cursor == 0) {
        bell();
        return;
    }
    remove_character(typed_cursor - 1);
}

void erase_character_under() {
    if (end_typed || typed_cursor == typed_characters) {
        bell();
        return;
    }
    remove_character(typed_cursor);
}

// The line's GBK bytes, in typed_bytes.
std::string_view line_bytes() {
    std::size_t size = wide_to_gbk(typed_wide, typed_characters, typed_bytes, typed_line_capacity);
    return std::string_view(typed_bytes, size);
}

// The line becomes `text`, shown in place of what it held, with the cursor at its end.
void replace_line(const wchar_t* text, std::size_t length) {
    COORD old_end = typed_starts[typed_characters];
    typed_characters = 0;
    typed_size = 0;
    for (std::size_t k = 0; k < length; ++k) {
        char gbk[2];
        std::size_t size = gbk_of_wide(text[k], gbk);
        if (size == 0 || typed_size + size > typed_line_capacity) break;
        typed_wide[typed_characters] = text[k];
        typed_widths[typed_characters++] = static_cast<unsigned char>(size);
        typed_size += size;
    }
    typed_cursor = typed_characters;
    redraw_from(0, old_end, false);
}

// --- moving the cursor ------------------------------------------------------------------------------------

// A word is a run of letters and digits (Chinese characters among them); blanks and punctuation part them.
bool in_word(wchar_t c) { return c == L'_' || std::iswalnum(c) != 0; }

// To the start of the word before the cursor, or of the one it stands in.
std::size_t word_start_before(std::size_t at) {
    while (at > 0 && !in_word(typed_wide[at - 1])) --at;
    while (at > 0 && in_word(typed_wide[at - 1])) --at;
    return at;
}

// To the start of the next word, or the line's end.
std::size_t next_word_start(std::size_t at) {
    while (at < typed_characters && in_word(typed_wide[at])) ++at;
    while (at < typed_characters && !in_word(typed_wide[at])) ++at;
    return at;
}

// Moves the cursor to character `to`; the bell when it cannot go that way at all.
void move_to(std::size_t to, bool moves) {
    if (end_typed) return;
    if (!moves) {
        bell();
        return;
    }
    typed_cursor = to;
    place_cursor();
}

// --- the lines typed earlier --------------------------------------------------------------------------------
// The lines typed in this run, oldest first, each with the kind of prompt it was typed at (history_kind):
// Up and Down walk only those of the prompt's own kind. A line that repeats the last one of its kind is
// kept once; an empty line and one too long to keep are not kept.

constexpr std::size_t history_room = 100;        // lines
constexpr std::size_t history_line_room = 256;  // characters of one line

struct history_line {
    std::uintptr_t kind;
    std::size_t length;
    wchar_t text[history_line_room];
};
history_line history[history_room];
std::size_t history_first;  // the oldest line's place in the ring
std::size_t history_count;

history_line& history_at(std::size_t k) { return history[(history_first + k) % history_room]; }

void remember_line(std::uintptr_t kind, const wchar_t* text, std::size_t length) {
    if (length == 0 || length > history_line_room) return;
    for (std::size_t k = history_count; k > 0; --k) {
        const history_line& earlier = history_at(k - 1);
        if (earlier.kind != kind) continue;
        if (std::wstring_view(earlier.text, earlier.length) == std::wstring_view(text, length)) return;
        break;
    }
    if (history_count == history_room) history_first = (history_first + 1) % history_room;
    else ++history_count;
    history_line& line = history_at(history_count - 1);
    line.kind = kind;
    line.length = length;
    std::wmemcpy(line.text, text, length);
}

// The line shown: history_count while it is the one being typed, else the place of the line brought back.
std::size_t recalled;
// The line being typed, kept while Up shows earlier ones.
wchar_t draft[typed_line_capacity];
std::size_t draft_length;

void recall_earlier() {
    if (end_typed) return;
    std::uintptr_t kind = history_kind(typed_rule);
    for (std::size_t k = recalled; k > 0; --k) {
        const history_line& line = history_at(k - 1);
        if (line.kind != kind) continue;
        if (recalled == history_count) {
            draft_length = typed_characters;
            std::wmemcpy(draft, typed_wide, typed_characters);
        }
        recalled = k - 1;
        replace_line(line.text, line.length);
        return;
    }
    bell();
}

void recall_later() {
    if (end_typed) return;
    std::uintptr_t kind = history_kind(typed_rule);
    for (std::size_t k = recalled + 1; k < history_count; ++k) {
        const history_line& line = history_at(k);
        if (line.kind != kind) continue;
        recalled = k;
        replace_line(line.text, line.length);
        return;
    }
    if (recalled == history_count) {
        bell();
        return;
    }
    recalled = history_count;
    replace_line(draft, draft_length);
}

// GBK text as the console shows it.
void echo_gbk(std::string_view gbk) {
    wchar_t wide[512];
    std::size_t length = gbk_to_wide(gbk.data(), gbk.size(), wide, sizeof wide / sizeof wide[0]);
    echo(wide, length);
}

// The Windows console gives a Chinese character two cells: a GBK text's columns are its bytes.
int console_width(std::string_view gbk) { return static_cast<int>(gbk.size()); }

// The matches under the line, then the prompt and the line again, each character's cells noted anew, the
// cursor at its end.
void list_matches(const completion_matches& matches) {
    int columns = 80;
    int rows = 25;
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (GetConsoleScreenBufferInfo(echo_handle, &screen)) {
        columns = screen.srWindow.Right - screen.srWindow.Left + 1;
        rows = screen.srWindow.Bottom - screen.srWindow.Top + 1;
    }
    if (typed_cursor != typed_characters) SetConsoleCursorPosition(echo_handle, typed_starts[typed_characters]);
    echo(L"\r\n", 2);
    completion_layout layout = lay_out_completions(matches, columns, rows, console_width);
    show_completions(matches, layout, console_width, [](std::string_view gbk) {
        if (gbk == "\n") echo(L"\r\n", 2);
        else if (!gbk.empty() && gbk.back() == '\n') {
            echo_gbk(gbk.substr(0, gbk.size() - 1));
            echo(L"\r\n", 2);
        } else {
            echo_gbk(gbk);
        }
    });
    echo_gbk(std::string_view(last_line, last_line_size));
    for (std::size_t k = 0; k < typed_characters; ++k) {
        typed_starts[k] = cursor_now();
        echo(&typed_wide[k], 1);
    }
    typed_starts[typed_characters] = cursor_now();
    typed_cursor = typed_characters;
}

// Tabs pressed one after the other: the second one lists what the line may become.
int tabs_in_row;

// Tab in a text field: the line, the whole of it wherever the cursor stands, grows by what every candidate
// that starts with it has next (or becomes what the candidates holding it begin with), and the cursor goes
// to its end; with nothing to add, a second Tab lists the candidates. The bell when none matches, or when
// nothing more comes.
void complete_line() {
    static completion_matches matches;  // a thousand texts: kept out of the stack
    std::string_view typed = line_bytes();
    find_completions(*typed_rule.completions, typed, typed_rule.most_bytes, matches);
    completion_step step = complete_typed(matches, typed);
    std::string_view more = step.added;
    if (!more.empty()) {
        wchar_t wide[64];
        std::size_t length = gbk_to_wide(more.data(), more.size(), wide, sizeof wide / sizeof wide[0]);
        typed_cursor = typed_characters;
        place_cursor();
        for (int k = 0; k < step.erased; ++k) erase_character_before();
        for (std::size_t k = 0; k < length; ++k) type_character(wide[k]);
        return;
    }
    if (matches.count > 1 && tabs_in_row >= 2) {
        list_matches(matches);
        return;
    }
    bell();
}

// The editing keys, told by their virtual key code: they bring no character. True for one of them.
bool take_editing_key(const KEY_EVENT_RECORD& key) {
    bool by_word = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    std::size_t at = typed_cursor;
    switch (key.wVirtualKeyCode) {
    case VK_LEFT:
        if (by_word) move_to(word_start_before(at), at > 0);
        else move_to(at - 1, at > 0);
        return true;
    case VK_RIGHT:
        if (by_word) move_to(next_word_start(at), at < typed_characters);
        else move_to(at + 1, at < typed_characters);
        return true;
    case VK_HOME: move_to(0, true); return true;
    case VK_END: move_to(typed_characters, true); return true;
    case VK_DELETE: erase_character_under(); return true;
    case VK_UP: recall_earlier(); return true;
    case VK_DOWN: recall_later(); return true;
    default: return false;
    }
}

// Esc ended the line: the read leads back to the menu.
bool back_typed;

// One key press of the line being typed; true once it ends the line.
bool take_key(const KEY_EVENT_RECORD& key, bool& low_surrogate_refused) {
    wchar_t character = key.uChar.UnicodeChar;
    if (!is_modifier(key.wVirtualKeyCode)) tabs_in_row = character == L'\t' ? tabs_in_row + 1 : 0;
    if (key.wVirtualKeyCode == VK_RETURN || character == L'\r') {
        if (!end_typed && !line_may_end(typed_rule, std::wstring_view(typed_wide, typed_characters))) {
            bell();  // the line holds what its field cannot keep
            return false;
        }
        if (typed_cursor != typed_characters) SetConsoleCursorPosition(echo_handle, typed_starts[typed_characters]);
        echo(L"\r\n", 2);
        return true;
    }
    if (key.wVirtualKeyCode == VK_BACK || character == L'\b') {
        erase_character_before();
        return false;
    }
    if (key.wVirtualKeyCode == VK_ESCAPE || character == 0x1B) {  // back to the menu, the line dropped
        back_typed = true;
        echo(L"\r\n", 2);
        return true;
    }
    if (character == 0 && take_editing_key(key)) return false;
    if (character == 0x1A && typed_characters == 0 && !end_typed) {
        typed_starts[0] = cursor_now();
        end_typed = true;
        echo(L"^Z", 2);
        return false;
    }
    if (character == L'\t') {
        if (typed_rule.kind == platform::line_rule::text && typed_rule.completions != nullptr && !end_typed)
            complete_line();
        else
            type_character(character);  // refused in a field, dropped elsewhere
        return false;
    }
    if (is_control_byte(character)) return false;  // a key the line has no use for
    if (IS_LOW_SURROGATE(character)) {
        if (!low_surrogate_refused) bell();
        low_surrogate_refused = false;
        return false;
    }
    if (IS_HIGH_SURROGATE(character)) {  // beyond GBK, as its partner that follows
        bell();
        low_surrogate_refused = true;
        return false;
    }
    type_character(character);
    return false;
}

// Edits one line at the console until Enter; false when the console went away.
bool edit_line(const platform::line_rule& rule) {
    back_typed = false;
    typed_rule = rule;
    typed_size = typed_characters = typed_cursor = 0;
    typed_starts[0] = cursor_now();
    recalled = history_count;
    tabs_in_row = 0;
    end_typed = false;
    DWORD modes = 0;
    GetConsoleMode(input_handle, &modes);
    modes_before_editing = modes;
    editing = true;
    // Ctrl+C stays the console's own: its handler ends the program.
    SetConsoleMode(input_handle, (modes | ENABLE_PROCESSED_INPUT) & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    bool low_surrogate_refused = false;
    bool ended = false;
    bool console_there = true;
    while (!ended) {
        INPUT_RECORD record;
        DWORD got = 0;
        wait_for_ready(input_handle);
        if (!ReadConsoleInputW(input_handle, &record, 1, &got)) {
            console_there = false;
            break;
        }
        if (got != 1 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        WORD presses = record.Event.KeyEvent.wRepeatCount > 0 ? record.Event.KeyEvent.wRepeatCount : 1;
        for (WORD k = 0; k < presses && !ended; ++k)
            ended = take_key(record.Event.KeyEvent, low_surrogate_refused);
    }
    SetConsoleMode(input_handle, modes);
    editing = false;
    return console_there;
}

// One console read: the next piece of the line typed, in whole characters; a line is edited when none is
// left. Ctrl+Z and Enter at the start of a line is the console's end of input.
std::size_t read_console_line(char* buffer, std::size_t capacity, const platform::line_rule& rule) {
    if (!line_finished) {
        bool console_there = edit_line(rule);
        if (console_there && back_typed) return platform::line_back_to_menu;
        if (!console_there || end_typed) {
            input_closed = true;
            return 0;
        }
        remember_line(history_kind(rule), typed_wide, typed_characters);
        typed_size = line_bytes().size();
        typed_bytes[typed_size++] = '\n';
        line_given = 0;
        line_finished = true;
    }
    std::size_t size = 0;
    while (line_given + size < typed_size) {
        std::size_t width = is_gbk_lead(static_cast<unsigned char>(typed_bytes[line_given + size])) ? 2 : 1;
        if (size + width > capacity) break;
        size += width;
    }
    std::memcpy(buffer, typed_bytes + line_given, size);
    line_given += size;
    if (line_given == typed_size) line_finished = false;
    return size;
}

bool messages_only;

// Whether the console has been read from or cleared. Until then what it shows is the program's first
// words, such as a refusal to start.
bool console_touched;

bool last_line_would_vanish() { return output_is_console && input_is_console && alone_on_console(); }

}  // namespace

namespace platform {

void start() {
    output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    output_is_console = is_console(output_handle);
    input_is_console = is_console(input_handle);
    // What is typed shows on the console even while the output goes elsewhere, as the console's own echo did.
    if (input_is_console)
        echo_handle = output_is_console ? output_handle
                                        : CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                      nullptr);
    if (output_is_console) {
        CONSOLE_SCREEN_BUFFER_INFO screen;
        if (GetConsoleScreenBufferInfo(output_handle, &screen)) starting_attributes = screen.wAttributes;
        else starting_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    }
    std::atexit(restore_at_exit);
    if (!messages_only) take_title();
    SetConsoleCtrlHandler(windows_console::control_handler, TRUE);
    // A drive without a disk (an empty card reader as D:) is a failed file operation the program reports
    // itself, not a system dialog.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
}

void start_for_messages() {
    messages_only = true;  // a tool's: the window keeps its title
    start();
}  // the console's modes are only changed by the reads

void write_out(const char* bytes, std::size_t size) { write_text(bytes, size); }

// The console acts on a bell, a backspace and, with virtual-terminal processing on, on escape sequences.
bool output_is_terminal() { return output_is_console; }

bool output_failed() { return output_refused; }

// The console shows characters: UTF-8 is turned into them a piece at a time, each piece ending on a whole
// character (a broken sequence shows as U+FFFD); GBK as every text out is. A byte-order mark shows nothing.
bool write_console_text(const char* bytes, std::size_t size, bool utf8) {
    if (!output_is_console) return false;
    if (!utf8) {
        write_text(bytes, size);
        return true;
    }
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    constexpr std::size_t piece_capacity = 4096;
    wchar_t wide[piece_capacity];
    while (size > 0) {
        std::size_t piece = size < piece_capacity ? size : piece_capacity;
        // Back to the start of a character cut by the end of the piece (at most three bytes back).
        for (std::size_t back = 0; piece < size && back < 3 && is_utf8_continuation(static_cast<unsigned char>(bytes[piece]));
             ++back)
            --piece;
        int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(piece), wide, static_cast<int>(piece_capacity));
        if (length > 0) write_wide(wide, static_cast<std::size_t>(length));
        bytes += piece;
        size -= piece;
    }
    at_line_start = true;  // a CSV ends with its line end
    last_line_size = 0;
    return true;
}

bool input_is_terminal() { return input_is_console; }

void set_resize_redraw(void (*)()) {}  // _getch tells nothing of the window's size

// The console window's visible part, not its buffer's many rows.
window_size output_window() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!output_is_console || !GetConsoleScreenBufferInfo(output_handle, &screen)) return {};
    return {screen.srWindow.Right - screen.srWindow.Left + 1, screen.srWindow.Bottom - screen.srWindow.Top + 1};
}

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

// The command line comes from the wide one as UTF-8 (whatever the code page); a character GBK lacks shows
// as '?'.
std::size_t text_to_gbk(const char* text, std::size_t size, char* out) {
    constexpr std::size_t most = 4096;
    wchar_t wide[most];
    int length = size == 0 ? 0
                           : MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(size < most ? size : most), wide,
                                                 static_cast<int>(most));
    return length <= 0 ? 0 : wide_to_gbk(wide, static_cast<std::size_t>(length), out, size);
}

std::size_t read_line(char* buffer, std::size_t capacity, line_rule rule) {
    console_touched = true;
    if (input_closed) return 0;
    if (input_is_console) return read_console_line(buffer, capacity, rule);
    return read_byte_line(buffer, capacity, read_byte);
}

int read_key() {
    console_touched = true;
    if (!input_is_console) return read_byte();
    if (!second_code_pending) wait_for_key_press();
    int key = _getch() & 0xFF;
    second_code_pending = !second_code_pending && (key == 0 || key == 224);
    return key;
}

// _getch hands out both codes of a key press itself; this layer keeps no keys of its own.
void forget_typed_keys() {}

void clear_screen() {
    console_touched = true;
    last_line_size = 0;
    if (output_is_console) blank_screen();
    else write_bytes("\f", 1);
}

void set_colors(int background, int foreground) {
    // The command interpreter's color refuses a code with the same colour behind and in front.
    if (!output_is_console || (background & 15) == (foreground & 15)) return;
    InterlockedExchange(&colours_changed, 1);
    paint_screen(static_cast<WORD>((background & 15) << 4 | (foreground & 15)));
}

void move_cursor(int x, int y) {
    last_line_size = 0;
    if (!output_is_console) return;
    SetConsoleCursorPosition(output_handle, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

void wait_for_key() {
    console_touched = true;
    write_text(pause_prompt.data(), pause_prompt.size());
    read_key();
    if (input_is_console && second_code_pending) read_key();  // the pause takes the whole key press
    write_text("\n", 1);
}

void sleep_ms(int milliseconds) { sleep_or_end(static_cast<DWORD>(milliseconds)); }

void end_process(int status, bool by_farewell) {
    // On a console of its own the program's last line (a refusal to start, a tool's result) would close with
    // the window before anyone read it; the farewell is meant to be the last thing seen.
    if (!by_farewell && last_line_would_vanish()) {
        ending_now = true;  // Ctrl+C now ends the wait and the program, saying nothing more
        wait_for_key();
    }
    restore_colours();
    std::exit(status);
}

// From here on the console's Ctrl+C, Ctrl+Break and closing wait for the program's last words.
void set_last_words(void (*last_words)()) {
    if (last_words == nullptr || ending_event.load() != nullptr) return;
    program_last_words = last_words;
    HANDLE ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // none: Ctrl+C ends the program at once
    if (ending != nullptr) ending_event.store(ending);
}

}  // namespace platform
