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

// --- the console's state ------------------------------------------------------------------------------------

// What the console's control handler reads or writes. The system calls the handler on a thread of its own,
// between any two steps of the program's thread, so: what it only reads is set in start() before the handler
// is installed, and not changed after; what is given back at the end (the input modes of a line being edited,
// the title, the colours) either thread changes only under `lock`, and once it is given back the program
// changes it no more; the marks of the ending are atomics.
struct control_shared {
    // Set in start(), before the handler is installed.
    HANDLE output_handle = INVALID_HANDLE_VALUE;
    HANDLE input_handle = INVALID_HANDLE_VALUE;
    bool output_is_console = false;
    WORD starting_attributes = 0;
    wchar_t title_before[1024] = {};  // the window's title before the program's own

    // Under lock: the program's thread sets them as it changes the console, the last restore clears them.
    SRWLOCK lock = SRWLOCK_INIT;
    bool title_changed = false;
    bool colours_changed = false;
    bool editing = false;               // a line is being edited: the input modes below are to be put back
    DWORD modes_before_editing = 0;
    bool given_back = false;            // the console has its own again, for good: the process is ending

    // Made once the program has last words; the handler sets it, which wakes the program's waits.
    std::atomic<HANDLE> ending_event{nullptr};
    std::atomic<DWORD> ending_by{CTRL_C_EVENT};  // the control event that asked for the end
    std::atomic<bool> ending_now{false};         // the last words are being said, or wait under the last line
};

// The rest, which only the program's own thread touches.
struct console_state {
    bool input_is_console;
    bool input_closed;
    HANDLE echo_handle = INVALID_HANDLE_VALUE;  // where what is typed shows: the console, whatever the output
    bool messages_only;                          // a tool's: the window keeps its title
    // Whether the console has been read from or cleared. Until then what it shows is the program's first
    // words, such as a refusal to start.
    bool console_touched;
    void (*program_last_words)();
    // _getch gives an arrow or a function key as two codes, the second without reading the console.
    bool second_code_pending;
};

// What has gone out to the screen.
struct output_state {
    bool output_refused;  // a write to standard output failed
    // A GBK lead byte that ended the last write; the next write brings its second byte.
    unsigned char carried_lead;
    bool carrying;
    // Whether the last text out ended its line: the last words of a program ended mid-line start a line of
    // their own.
    bool at_line_start = true;
    // The text out since the last line end, a clear or a cursor move: the prompt of a line read, shown again
    // under the list of a Tab.
    char last_line[512];
    std::size_t last_line_size;
    std::size_t bytes_out;  // bytes out so far: whether the program's last words said anything
};

constexpr std::size_t typed_line_capacity = 4096;  // GBK bytes of one line, its line end not counted

// The line being typed at the console.
struct typed_line {
    char bytes[typed_line_capacity + 1];
    std::size_t size;  // GBK bytes the line holds
    // Each character typed: itself, its bytes in the line and where its cells begin on the screen; after the
    // last one, where the line ends.
    wchar_t wide[typed_line_capacity];
    unsigned char widths[typed_line_capacity];
    COORD starts[typed_line_capacity + 1];
    std::size_t characters;
    std::size_t cursor;  // the character the cursor stands on (characters: the line's end)
    bool end_typed;      // Ctrl+Z at the start of the line: Enter then ends the input
    std::size_t given;   // bytes of the finished line handed out so far
    bool finished;
    // The rule of the field the line is for (platform::line_rule): what a key may add, when Enter may end it.
    platform::line_rule rule;
    int tabs_in_row;  // Tabs pressed one after the other: the second one lists what the line may become
    bool back_typed;  // Esc ended the line: the read leads back to the menu
};

constexpr std::size_t history_room = 100;       // lines
constexpr std::size_t history_line_room = 256;  // characters of one line

struct history_line {
    std::uintptr_t kind;
    std::size_t length;
    wchar_t text[history_line_room];
};

// The lines typed in this run, oldest first, in a ring.
struct typed_history {
    history_line lines[history_room];
    std::size_t first;  // the oldest line's place in the ring
    std::size_t count;
    // The line shown: count while it is the one being typed, else the place of the line brought back.
    std::size_t recalled;
    // The line being typed, kept while Up shows earlier ones.
    wchar_t draft[typed_line_capacity];
    std::size_t draft_length;
};

control_shared shared;
console_state state;
output_state out;
typed_line line;
typed_history history;

// Holds shared.lock while it lives.
class control_lock {
public:
    control_lock() { AcquireSRWLockExclusive(&shared.lock); }
    ~control_lock() { ReleaseSRWLockExclusive(&shared.lock); }
    control_lock(const control_lock&) = delete;
    control_lock& operator=(const control_lock&) = delete;
};

bool is_console(HANDLE handle) {
    DWORD mode;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// --- output -------------------------------------------------------------------------------------------------

void write_bytes(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD piece = size > 65536 ? 65536 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(shared.output_handle, data, piece, &written, nullptr) || written == 0) {
            out.output_refused = true;
            return;  // output gone
        }
        data += written;
        size -= written;
    }
}

void write_wide(const wchar_t* text, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(shared.output_handle, text, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
            out.output_refused = true;
            return;
        }
        text += written;
        length -= written;
    }
}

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
            if (out.carrying) {
                out.carrying = false;
                if (is_gbk_trail(byte)) {
                    piece[length++] = static_cast<char>(out.carried_lead);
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
                out.carried_lead = byte;
                out.carrying = true;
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

void note_last_line(const char* bytes, std::size_t size) {
    for (std::size_t k = size; k > 0; --k) {
        if (bytes[k - 1] == '\n') {
            bytes += k;
            size -= k;
            out.last_line_size = 0;
            break;
        }
    }
    std::size_t room = sizeof out.last_line - out.last_line_size;
    std::size_t kept = size < room ? size : room;
    std::memcpy(out.last_line + out.last_line_size, bytes, kept);
    out.last_line_size += kept;
}

void write_text(const char* bytes, std::size_t size) {
    out.bytes_out += size;
    note_last_line(bytes, size);
    if (size > 0) out.at_line_start = bytes[size - 1] == '\n';
    if (shared.output_is_console) write_converted(bytes, size);
    else write_bytes(bytes, size);
}

// --- colours, title and input modes, put back on every way out -------------------------------------------------

// Gives every cell of the screen buffer, text already shown included, and the text written from now on
// the colours `attributes`, as the command interpreter's color does.
void paint_screen(WORD attributes) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(shared.output_handle, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD filled = 0;
    FillConsoleOutputAttribute(shared.output_handle, attributes, cells, COORD{0, 0}, &filled);
    SetConsoleTextAttribute(shared.output_handle, attributes);
}

// The window's title while a program runs, and the one it had, given back when it ends.
constexpr wchar_t program_title[] = L"图书信息管理系统";

// Before the control handler is installed.
void take_title() {
    if (GetConsoleWindow() == nullptr) return;
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetConsoleTitleW(shared.title_before, sizeof shared.title_before / sizeof shared.title_before[0]);
    if (length == 0 && GetLastError() != ERROR_SUCCESS) return;  // no title to give back
    if (SetConsoleTitleW(program_title)) shared.title_changed = true;
}

// The input modes a line is edited in are put back. Under shared.lock.
void put_modes_back() {
    if (shared.editing) SetConsoleMode(shared.input_handle, shared.modes_before_editing);
    shared.editing = false;
}

// Gives the console back as the program found it: the modes of a line being edited, the title, and the
// colours of the whole window; from then on the program changes none of them, whichever thread comes first
// while the other goes on. Only console calls: this also runs on the console's control thread.
void restore_console() {
    control_lock held;
    put_modes_back();
    if (shared.title_changed) SetConsoleTitleW(shared.title_before);
    if (shared.colours_changed) paint_screen(shared.starting_attributes);
    shared.title_changed = shared.colours_changed = false;
    shared.given_back = true;
}

// A line is edited in `editing_modes`, unless the console has been given back.
void begin_editing(DWORD modes_before, DWORD editing_modes) {
    control_lock held;
    if (shared.given_back) return;
    shared.modes_before_editing = modes_before;
    shared.editing = true;
    SetConsoleMode(shared.input_handle, editing_modes);
}

// A line's editing ends, or the ending comes in the middle of it: its input modes are put back.
void end_editing() {
    control_lock held;
    put_modes_back();
}

// Blanks the whole screen buffer in the colours of the text and puts the cursor at its top left, as the
// command interpreter's cls does.
void blank_screen() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(shared.output_handle, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD filled = 0;
    FillConsoleOutputCharacterW(shared.output_handle, L' ', cells, COORD{0, 0}, &filled);
    FillConsoleOutputAttribute(shared.output_handle, screen.wAttributes, cells, COORD{0, 0}, &filled);
    SetConsoleCursorPosition(shared.output_handle, COORD{0, 0});
}

void restore_at_exit() { restore_console(); }

// --- the way out by Ctrl+C, Ctrl+Break or a closed window ---------------------------------------------------
// The console calls its control handler on a thread of its own. A program with last words (its save) has
// the handler only mark the ending, which wakes the program's waits; the program says them in its own flow
// at its next wait (a key or line read, a sleep, the pause), then ends as Ctrl+C ends a console program.

constexpr UINT ended_by_control = 0xC000013A;  // STATUS_CONTROL_C_EXIT, what Ctrl+C gives a console program

// Started by a double-click: the console is the program's own and closes with it.
bool alone_on_console() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Whether the window would close with the program's last line in it, before anyone could read it.
bool last_line_would_vanish();

// The last line waits for a key; a second Ctrl+C, or the window closed, ends the wait and the program.
void hold_last_line() {
    if (HANDLE ending = shared.ending_event.load(); ending != nullptr) ResetEvent(ending);
    platform::wait_for_key();
}

[[noreturn]] void end_by_control() {
    shared.ending_now = true;
    end_editing();
    if (!out.at_line_start) write_text("\n", 1);
    std::size_t before = out.bytes_out;
    state.program_last_words();
    // The line that tells what became of the books stays until a key, unless the window is closing.
    if (out.bytes_out != before && shared.ending_by.load() <= CTRL_BREAK_EVENT && last_line_would_vanish())
        hold_last_line();
    restore_console();
    ExitProcess(ended_by_control);
}

void end_if_asked() {
    HANDLE ending = shared.ending_event.load();
    if (ending == nullptr || WaitForSingleObject(ending, 0) != WAIT_OBJECT_0) return;
    if (shared.ending_now) {  // asked again while the last line waits
        restore_console();
        ExitProcess(ended_by_control);
    }
    end_by_control();
}

// Waits for `handle` to be ready, or for the ending, which is served here.
void wait_for_ready(HANDLE handle) {
    HANDLE both[2] = {handle, shared.ending_event.load()};
    WaitForMultipleObjects(both[1] != nullptr ? 2 : 1, both, FALSE, INFINITE);
    end_if_asked();
}

// Sleeps `milliseconds`, cut short by the ending, which is served here.
void sleep_or_end(DWORD milliseconds) {
    HANDLE ending = shared.ending_event.load();
    if (ending == nullptr) {
        Sleep(milliseconds);
        return;
    }
    WaitForSingleObject(ending, milliseconds);
    end_if_asked();
}

}  // namespace

BOOL WINAPI windows_console::control_handler(DWORD type) {
    HANDLE ending = shared.ending_event.load();
    if (ending == nullptr) {
        // Nothing to say: the program ends at once, as Ctrl+C ends a console program; a closed window is
        // the system's own to end.
        restore_console();
        if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) ExitProcess(ended_by_control);
        return FALSE;
    }
    if (!shared.ending_now) shared.ending_by.store(type);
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
    if (shared.ending_event.load() == nullptr || GetFileType(shared.input_handle) != FILE_TYPE_PIPE) return;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(shared.input_handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return;
        sleep_or_end(20);  // an anonymous pipe cannot be waited on
    }
}

// One byte of redirected standard input, or -1 at its end.
int read_byte() {
    if (state.input_closed) return -1;
    wait_for_piped_byte();
    unsigned char byte;
    DWORD got = 0;
    if (ReadFile(shared.input_handle, &byte, 1, &got, nullptr) && got == 1) return byte;
    state.input_closed = true;  // the end of the file, a closed pipe, or a read error
    return -1;
}

// --- a key at the console ---------------------------------------------------------------------------------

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
        wait_for_ready(shared.input_handle);
        INPUT_RECORD record;
        DWORD got = 0;
        if (!PeekConsoleInputW(shared.input_handle, &record, 1, &got)) return;  // _getch's own read tells
        if (got == 0) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (record.EventType == KEY_EVENT && key.bKeyDown && !is_modifier(key.wVirtualKeyCode)) return;
        ReadConsoleInputW(shared.input_handle, &record, 1, &got);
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

COORD cursor_now() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(state.echo_handle, &screen)) return COORD{0, 0};
    return screen.dwCursorPosition;
}

// Blanks the cells from `start` up to `end`, leaving the cursor where it is.
void blank_cells(COORD start, COORD end) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(state.echo_handle, &screen)) return;
    long cells = (static_cast<long>(end.Y) - start.Y) * screen.dwSize.X + (end.X - start.X);
    DWORD blanked = 0;
    if (cells > 0) FillConsoleOutputCharacterW(state.echo_handle, L' ', static_cast<DWORD>(cells), start, &blanked);
}

// Blanks the cells from `start` to the cursor and puts the cursor at `start`.
void erase_back_to(COORD start) {
    blank_cells(start, cursor_now());
    SetConsoleCursorPosition(state.echo_handle, start);
}

void echo(const wchar_t* text, std::size_t length) {
    if (length > 0) out.at_line_start = text[length - 1] == L'\n';
    DWORD written = 0;
    WriteConsoleW(state.echo_handle, text, static_cast<DWORD>(length), &written, nullptr);
}

// The console's own beep; on a terminal under wine it reaches the terminal as its bell.
void bell() { Beep(800, 100); }

void place_cursor() { SetConsoleCursorPosition(state.echo_handle, line.starts[line.cursor]); }

bool before(COORD a, COORD b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); }

// Writes the line again from its character `from` on (the cursor already there when `cursor_there`),
// noting where each character's cells begin, blanks what stood behind its new end up to `old_end`, and
// puts the cursor back on its character. A write that reaches past the last row scrolls the screen: the
// cells noted before move up with it. A character typed at the end costs one write and one question.
void redraw_from(std::size_t from, COORD old_end, bool cursor_there) {
    if (!cursor_there) SetConsoleCursorPosition(state.echo_handle, line.starts[from]);
    COORD start = line.starts[from];
    for (std::size_t k = from; k < line.characters; ++k) {
        line.starts[k] = start;
        echo(&line.wide[k], 1);
        COORD after = cursor_now();
        if (!before(start, after)) {
            for (std::size_t j = 0; j <= k; ++j) --line.starts[j].Y;
            --old_end.Y;
        }
        start = after;
    }
    line.starts[line.characters] = start;
    if (before(start, old_end)) blank_cells(start, old_end);
    if (line.cursor != line.characters || before(start, old_end)) place_cursor();
}

// Puts `character` into the line where the cursor stands, or refuses it with the bell.
void type_character(wchar_t character) {
    key_verdict verdict = judge_key(line.rule, character, line.size);
    if (verdict == key_verdict::drop) return;
    char gbk[2];
    std::size_t size = line.end_typed || verdict == key_verdict::refuse ? 0 : gbk_of_wide(character, gbk);
    if (size == 0 || line.size + size > typed_line_capacity) {
        bell();
        return;
    }
    COORD old_end = line.starts[line.characters];
    std::size_t at = line.cursor;
    std::memmove(line.wide + at + 1, line.wide + at, (line.characters - at) * sizeof line.wide[0]);
    std::memmove(line.widths + at + 1, line.widths + at, line.characters - at);
    std::memmove(line.starts + at + 1, line.starts + at, (line.characters - at + 1) * sizeof line.starts[0]);
    line.wide[at] = character;
    line.widths[at] = static_cast<unsigned char>(size);
    ++line.characters;
    line.size += size;
    ++line.cursor;
    redraw_from(at, old_end, true);
}

// Takes the character `at` out of the line, from the screen too.
void remove_character(std::size_t at) {
    COORD old_end = line.starts[line.characters];
    line.size -= line.widths[at];
    std::memmove(line.wide + at, line.wide + at + 1, (line.characters - at - 1) * sizeof line.wide[0]);
    std::memmove(line.widths + at, line.widths + at + 1, line.characters - at - 1);
    --line.characters;
    bool cursor_there = line.cursor == at;
    if (line.cursor > at) --line.cursor;
    redraw_from(at, old_end, cursor_there);
}

void erase_character_before() {
    if (line.end_typed) {
        line.end_typed = false;
        erase_back_to(line.starts[0]);
        return;
    }
    if (line.cursor == 0) {
        bell();
        return;
    }
    remove_character(line.cursor - 1);
}

void erase_character_under() {
    if (line.end_typed || line.cursor == line.characters) {
        bell();
        return;
    }
    remove_character(line.cursor);
}

// The line's GBK bytes, in typed_bytes.
std::string_view line_bytes() {
    std::size_t size = wide_to_gbk(line.wide, line.characters, line.bytes, typed_line_capacity);
    return std::string_view(line.bytes, size);
}

// The line becomes `text`, shown in place of what it held, with the cursor at its end.
void replace_line(const wchar_t* text, std::size_t length) {
    COORD old_end = line.starts[line.characters];
    line.characters = 0;
    line.size = 0;
    for (std::size_t k = 0; k < length; ++k) {
        char gbk[2];
        std::size_t size = gbk_of_wide(text[k], gbk);
        if (size == 0 || line.size + size > typed_line_capacity) break;
        line.wide[line.characters] = text[k];
        line.widths[line.characters++] = static_cast<unsigned char>(size);
        line.size += size;
    }
    line.cursor = line.characters;
    redraw_from(0, old_end, false);
}

// --- moving the cursor ------------------------------------------------------------------------------------

// A word is a run of letters and digits (Chinese characters among them); blanks and punctuation part them.
bool in_word(wchar_t c) { return c == L'_' || std::iswalnum(c) != 0; }

// To the start of the word before the cursor, or of the one it stands in.
std::size_t word_start_before(std::size_t at) {
    while (at > 0 && !in_word(line.wide[at - 1])) --at;
    while (at > 0 && in_word(line.wide[at - 1])) --at;
    return at;
}

// To the start of the next word, or the line's end.
std::size_t next_word_start(std::size_t at) {
    while (at < line.characters && in_word(line.wide[at])) ++at;
    while (at < line.characters && !in_word(line.wide[at])) ++at;
    return at;
}

// Moves the cursor to character `to`; the bell when it cannot go that way at all.
void move_to(std::size_t to, bool moves) {
    if (line.end_typed) return;
    if (!moves) {
        bell();
        return;
    }
    line.cursor = to;
    place_cursor();
}

// --- the lines typed earlier --------------------------------------------------------------------------------
// The lines typed in this run, oldest first, each with the kind of prompt it was typed at (history_kind):
// Up and Down walk only those of the prompt's own kind. A line that repeats the last one of its kind is
// kept once; an empty line and one too long to keep are not kept.

history_line& history_at(std::size_t k) { return history.lines[(history.first + k) % history_room]; }

void remember_line(std::uintptr_t kind, const wchar_t* text, std::size_t length) {
    if (length == 0 || length > history_line_room) return;
    for (std::size_t k = history.count; k > 0; --k) {
        const history_line& earlier = history_at(k - 1);
        if (earlier.kind != kind) continue;
        if (std::wstring_view(earlier.text, earlier.length) == std::wstring_view(text, length)) return;
        break;
    }
    if (history.count == history_room) history.first = (history.first + 1) % history_room;
    else ++history.count;
    history_line& kept = history_at(history.count - 1);
    kept.kind = kind;
    kept.length = length;
    std::wmemcpy(kept.text, text, length);
}

void recall_earlier() {
    if (line.end_typed) return;
    std::uintptr_t kind = history_kind(line.rule);
    for (std::size_t k = history.recalled; k > 0; --k) {
        const history_line& earlier = history_at(k - 1);
        if (earlier.kind != kind) continue;
        if (history.recalled == history.count) {
            history.draft_length = line.characters;
            std::wmemcpy(history.draft, line.wide, line.characters);
        }
        history.recalled = k - 1;
        replace_line(earlier.text, earlier.length);
        return;
    }
    bell();
}

void recall_later() {
    if (line.end_typed) return;
    std::uintptr_t kind = history_kind(line.rule);
    for (std::size_t k = history.recalled + 1; k < history.count; ++k) {
        const history_line& later = history_at(k);
        if (later.kind != kind) continue;
        history.recalled = k;
        replace_line(later.text, later.length);
        return;
    }
    if (history.recalled == history.count) {
        bell();
        return;
    }
    history.recalled = history.count;
    replace_line(history.draft, history.draft_length);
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
    if (GetConsoleScreenBufferInfo(state.echo_handle, &screen)) {
        columns = screen.srWindow.Right - screen.srWindow.Left + 1;
        rows = screen.srWindow.Bottom - screen.srWindow.Top + 1;
    }
    if (line.cursor != line.characters) SetConsoleCursorPosition(state.echo_handle, line.starts[line.characters]);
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
    echo_gbk(std::string_view(out.last_line, out.last_line_size));
    for (std::size_t k = 0; k < line.characters; ++k) {
        line.starts[k] = cursor_now();
        echo(&line.wide[k], 1);
    }
    line.starts[line.characters] = cursor_now();
    line.cursor = line.characters;
}

// Tab in a text field: the line, the whole of it wherever the cursor stands, grows by what every candidate
// that starts with it has next (or becomes what the candidates holding it begin with), and the cursor goes
// to its end; with nothing to add, a second Tab lists the candidates. The bell when none matches, or when
// nothing more comes.
void complete_line() {
    static completion_matches matches;  // a thousand texts: kept out of the stack
    std::string_view typed = line_bytes();
    find_completions(*line.rule.completions, typed, line.rule.most_bytes, matches);
    completion_step step = complete_typed(matches, typed);
    std::string_view more = step.added;
    if (!more.empty()) {
        wchar_t wide[64];
        std::size_t length = gbk_to_wide(more.data(), more.size(), wide, sizeof wide / sizeof wide[0]);
        line.cursor = line.characters;
        place_cursor();
        for (int k = 0; k < step.erased; ++k) erase_character_before();
        for (std::size_t k = 0; k < length; ++k) type_character(wide[k]);
        return;
    }
    if (matches.count > 1 && line.tabs_in_row >= 2) {
        list_matches(matches);
        return;
    }
    bell();
}

// The editing keys, told by their virtual key code: they bring no character. True for one of them.
bool take_editing_key(const KEY_EVENT_RECORD& key) {
    bool by_word = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    std::size_t at = line.cursor;
    switch (key.wVirtualKeyCode) {
    case VK_LEFT:
        if (by_word) move_to(word_start_before(at), at > 0);
        else move_to(at - 1, at > 0);
        return true;
    case VK_RIGHT:
        if (by_word) move_to(next_word_start(at), at < line.characters);
        else move_to(at + 1, at < line.characters);
        return true;
    case VK_HOME: move_to(0, true); return true;
    case VK_END: move_to(line.characters, true); return true;
    case VK_DELETE: erase_character_under(); return true;
    case VK_UP: recall_earlier(); return true;
    case VK_DOWN: recall_later(); return true;
    default: return false;
    }
}

// One key press of the line being typed; true once it ends the line.
bool take_key(const KEY_EVENT_RECORD& key, bool& low_surrogate_refused) {
    wchar_t character = key.uChar.UnicodeChar;
    if (!is_modifier(key.wVirtualKeyCode)) line.tabs_in_row = character == L'\t' ? line.tabs_in_row + 1 : 0;
    if (key.wVirtualKeyCode == VK_RETURN || character == L'\r') {
        if (!line.end_typed && !line_may_end(line.rule, std::wstring_view(line.wide, line.characters))) {
            bell();  // the line holds what its field cannot keep
            return false;
        }
        if (line.cursor != line.characters) SetConsoleCursorPosition(state.echo_handle, line.starts[line.characters]);
        echo(L"\r\n", 2);
        return true;
    }
    if (key.wVirtualKeyCode == VK_BACK || character == L'\b') {
        erase_character_before();
        return false;
    }
    if (key.wVirtualKeyCode == VK_ESCAPE || character == 0x1B) {  // back to the menu, the line dropped
        line.back_typed = true;
        echo(L"\r\n", 2);
        return true;
    }
    if (character == 0 && take_editing_key(key)) return false;
    if (character == 0x1A && line.characters == 0 && !line.end_typed) {
        line.starts[0] = cursor_now();
        line.end_typed = true;
        echo(L"^Z", 2);
        return false;
    }
    if (character == L'\t') {
        if (line.rule.kind == platform::line_rule::text && line.rule.completions != nullptr && !line.end_typed)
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
    line.back_typed = false;
    line.rule = rule;
    line.size = line.characters = line.cursor = 0;
    line.starts[0] = cursor_now();
    history.recalled = history.count;
    line.tabs_in_row = 0;
    line.end_typed = false;
    DWORD modes = 0;
    GetConsoleMode(shared.input_handle, &modes);
    // Ctrl+C stays the console's own: its handler ends the program.
    begin_editing(modes, (modes | ENABLE_PROCESSED_INPUT) & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    bool low_surrogate_refused = false;
    bool ended = false;
    bool console_there = true;
    while (!ended) {
        INPUT_RECORD record;
        DWORD got = 0;
        wait_for_ready(shared.input_handle);
        if (!ReadConsoleInputW(shared.input_handle, &record, 1, &got)) {
            console_there = false;
            break;
        }
        if (got != 1 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        WORD presses = record.Event.KeyEvent.wRepeatCount > 0 ? record.Event.KeyEvent.wRepeatCount : 1;
        for (WORD k = 0; k < presses && !ended; ++k)
            ended = take_key(record.Event.KeyEvent, low_surrogate_refused);
    }
    end_editing();
    return console_there;
}

// One console read: the next piece of the line typed, in whole characters; a line is edited when none is
// left. Ctrl+Z and Enter at the start of a line is the console's end of input.
std::size_t read_console_line(char* buffer, std::size_t capacity, const platform::line_rule& rule) {
    if (!line.finished) {
        bool console_there = edit_line(rule);
        if (console_there && line.back_typed) return platform::line_back_to_menu;
        if (!console_there || line.end_typed) {
            state.input_closed = true;
            return 0;
        }
        remember_line(history_kind(rule), line.wide, line.characters);
        line.size = line_bytes().size();
        line.bytes[line.size++] = '\n';
        line.given = 0;
        line.finished = true;
    }
    std::size_t size = 0;
    while (line.given + size < line.size) {
        std::size_t width = is_gbk_lead(static_cast<unsigned char>(line.bytes[line.given + size])) ? 2 : 1;
        if (size + width > capacity) break;
        size += width;
    }
    std::memcpy(buffer, line.bytes + line.given, size);
    line.given += size;
    if (line.given == line.size) line.finished = false;
    return size;
}

bool last_line_would_vanish() { return shared.output_is_console && state.input_is_console && alone_on_console(); }

}  // namespace

namespace platform {

void start() {
    shared.output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    shared.input_handle = GetStdHandle(STD_INPUT_HANDLE);
    shared.output_is_console = is_console(shared.output_handle);
    state.input_is_console = is_console(shared.input_handle);
    // What is typed shows on the console even while the output goes elsewhere, as the console's own echo did.
    if (state.input_is_console)
        state.echo_handle = shared.output_is_console
                                ? shared.output_handle
                                : CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (shared.output_is_console) {
        CONSOLE_SCREEN_BUFFER_INFO screen;
        if (GetConsoleScreenBufferInfo(shared.output_handle, &screen)) shared.starting_attributes = screen.wAttributes;
        else shared.starting_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    }
    std::atexit(restore_at_exit);
    if (!state.messages_only) take_title();
    SetConsoleCtrlHandler(windows_console::control_handler, TRUE);
    // A drive without a disk (an empty card reader as D:) is a failed file operation the program reports
    // itself, not a system dialog.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
}

void start_for_messages() {
    state.messages_only = true;  // a tool's: the window keeps its title
    start();
}  // the console's modes are only changed by the reads

void write_out(const char* bytes, std::size_t size) { write_text(bytes, size); }

// The console acts on a bell, a backspace and, with virtual-terminal processing on, on escape sequences.
bool output_is_terminal() { return shared.output_is_console; }

bool output_failed() { return out.output_refused; }

// The console shows characters: UTF-8 is turned into them a piece at a time, each piece ending on a whole
// character (a broken sequence shows as U+FFFD); GBK as every text out is. A byte-order mark shows nothing.
bool write_console_text(const char* bytes, std::size_t size, bool utf8) {
    if (!shared.output_is_console) return false;
    if (!utf8) {
        write_text(bytes, size);
        return true;
    }
    if (std::string_view(bytes, size).starts_with(utf8_byte_order_mark)) {
        bytes += utf8_byte_order_mark.size();
        size -= utf8_byte_order_mark.size();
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
    out.at_line_start = true;  // a CSV ends with its line end
    out.last_line_size = 0;
    return true;
}

bool input_is_terminal() { return state.input_is_console; }

void set_resize_redraw(void (*)()) {}  // _getch tells nothing of the window's size

// The console window's visible part, not its buffer's many rows.
window_size output_window() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!shared.output_is_console || !GetConsoleScreenBufferInfo(shared.output_handle, &screen)) return {};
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
    state.console_touched = true;
    if (state.input_closed) return 0;
    if (state.input_is_console) return read_console_line(buffer, capacity, rule);
    return read_byte_line(buffer, capacity, read_byte);
}

int read_key() {
    state.console_touched = true;
    if (!state.input_is_console) return read_byte();
    if (!state.second_code_pending) wait_for_key_press();
    int key = _getch() & 0xFF;
    state.second_code_pending = !state.second_code_pending && (key == 0 || key == 224);
    return key;
}

// _getch hands out both codes of a key press itself; this layer keeps no keys of its own.
void forget_typed_keys() {}

void clear_screen() {
    state.console_touched = true;
    out.last_line_size = 0;
    if (shared.output_is_console) blank_screen();
    else write_bytes("\f", 1);
}

void set_colors(int background, int foreground) {
    // The command interpreter's color refuses a code with the same colour behind and in front.
    if (!shared.output_is_console || (background & 15) == (foreground & 15)) return;
    control_lock held;
    if (shared.given_back) return;  // the control handler has given the window its colours back
    shared.colours_changed = true;
    paint_screen(static_cast<WORD>((background & 15) << 4 | (foreground & 15)));
}

void move_cursor(int x, int y) {
    out.last_line_size = 0;
    if (!shared.output_is_console) return;
    SetConsoleCursorPosition(shared.output_handle, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

void wait_for_key() {
    state.console_touched = true;
    write_text(pause_prompt.data(), pause_prompt.size());
    read_key();
    if (state.input_is_console && state.second_code_pending) read_key();  // the pause takes the whole key press
    write_text("\n", 1);
}

void sleep_ms(int milliseconds) { sleep_or_end(static_cast<DWORD>(milliseconds)); }

void end_process(int status, bool by_farewell) {
    // On a console of its own the program's last line (a refusal to start, a tool's result) would close with
    // the window before anyone read it; the farewell is meant to be the last thing seen.
    if (!by_farewell && last_line_would_vanish()) {
        shared.ending_now = true;  // Ctrl+C now ends the wait and the program, saying nothing more
        wait_for_key();
    }
    restore_console();
    std::exit(status);
}

// From here on the console's Ctrl+C, Ctrl+Break and closing wait for the program's last words.
void set_last_words(void (*last_words)()) {
    if (last_words == nullptr || shared.ending_event.load() != nullptr) return;
    state.program_last_words = last_words;
    HANDLE ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // none: Ctrl+C ends the program at once
    if (ending != nullptr) shared.ending_event.store(ending);
}

}  // namespace platform
