// The console layer on a real Windows console (or wine's): GBK text reaches the screen as the characters it
// stands for, whatever code page the console has; typed lines come back as GBK, one line at a time; keys
// come as the codes of _getch; the cursor, colour, clear and pause commands act on the console.
//
// Keys are put into the console's own input queue, so the check needs no one at the keyboard. It must run
// with standard input and output on a console: console_check.exe <log file>.
#include "check.h"
#include "gbk_text.h"

#include "console/platform.h"
#include "console/terminal/terminal_windows.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
HANDLE keyboard = GetStdHandle(STD_INPUT_HANDLE);

// Wine's console differs from Windows' in a few known ways; the checks say where.
bool under_wine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// --- the keyboard ---------------------------------------------------------------------------------------------

// One key down and up, with the key's virtual key code and keyboard scan code as a PC keyboard sends them.
void press(wchar_t character, WORD virtual_key = 0, WORD scan_code = 0, DWORD state = 0) {
    INPUT_RECORD records[2] = {};
    for (int k = 0; k < 2; ++k) {
        records[k].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = records[k].Event.KeyEvent;
        key.bKeyDown = k == 0;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = virtual_key;
        key.wVirtualScanCode = scan_code;
        key.uChar.UnicodeChar = character;
        key.dwControlKeyState = state;
    }
    DWORD written = 0;
    WriteConsoleInputW(keyboard, records, 2, &written);
}

void type(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c == L'\r') press(L'\r', VK_RETURN, 0x1C);
        else press(c);
    }
}

// What read_line hands out until a piece ends the line.
std::string read_whole_line(std::size_t capacity, std::string* pieces_seen = nullptr, platform::line_rule rule = {}) {
    std::string line;
    char buffer[4096];
    for (;;) {
        std::size_t got = platform::read_line(buffer, capacity, rule);
        if (got == 0) break;
        if (got == platform::line_back_to_menu) return "<back>";
        if (pieces_seen != nullptr) *pieces_seen += std::to_string(got) + " ";
        line.append(buffer, got);
        if (buffer[got - 1] == '\n') break;
    }
    return line;
}

// --- the screen -----------------------------------------------------------------------------------------------

std::wstring row_text(int row) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen, &info);
    std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), COORD{0, static_cast<SHORT>(row)},
                                &got);
    text.resize(got);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

// A console keeps a full-width character in one cell or in two (the second repeating it).
bool shows(const std::wstring& seen, const std::wstring& expected) {
    if (seen == expected) return true;
    std::wstring doubled;
    for (wchar_t c : expected) {
        doubled += c;
        if (c >= 0x1100) doubled += c;
    }
    return seen == doubled;
}

WORD attributes_at(int x, int y) {
    WORD attributes = 0;
    DWORD got = 0;
    ReadConsoleOutputAttribute(screen, &attributes, 1, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}, &got);
    return attributes;
}

COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen, &info);
    return info.dwCursorPosition;
}

void write(const std::string& bytes) { platform::write_out(bytes.data(), bytes.size()); }

// --- the checks -----------------------------------------------------------------------------------------------

void text_reaches_the_screen() {
    const std::wstring text = L"书名:图书 abc 价格";
    const std::string bytes = gbk(text);
    platform::clear_screen();
    // Every cut of the bytes into two writes, a character's two bytes split between them included.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        int row = static_cast<int>(cut);
        platform::move_cursor(0, row);
        write(bytes.substr(0, cut));
        write(bytes.substr(cut));
        std::wstring seen = row_text(row);
        check(shows(seen, text), "text cut after byte " + std::to_string(cut) + " shows whole",
              hex(gbk(seen)));
    }

    // A lead byte with no second byte after it stands for itself as '?'; the byte after it stays.
    const std::string lead = gbk(L"书").substr(0, 1);
    int row = static_cast<int>(bytes.size()) + 1;
    platform::move_cursor(0, row);
    write(lead + " x" + lead);
    write("\n");
    check(row_text(row) == L"? x?", "a lone lead byte shows as '?'", hex(gbk(row_text(row))));
}

void commands_act_on_the_console() {
    platform::move_cursor(7, 3);
    COORD at = cursor();
    check(at.X == 7 && at.Y == 3, "the cursor moves to column 7, row 3",
          std::to_string(at.X) + "," + std::to_string(at.Y));

    platform::set_colors(1, 14);
    check(attributes_at(0, 0) == 0x1E, "color 1E: blue behind light yellow, the whole window",
          std::to_string(attributes_at(0, 0)));
    platform::set_colors(0, 10);
    check(attributes_at(30, 10) == 0x0A, "color 0A: light green over black", std::to_string(attributes_at(30, 10)));

    write("on the screen");
    platform::clear_screen();
    at = cursor();
    check(row_text(0).empty() && row_text(3).empty(), "clear leaves a blank window", hex(gbk(row_text(0))));
    check(at.X == 0 && at.Y == 0, "clear puts the cursor at the top left");
    check(attributes_at(0, 0) == 0x0A, "clear keeps the colours", std::to_string(attributes_at(0, 0)));
}

void keys_come_as_getch_gives_them() {
    FlushConsoleInputBuffer(keyboard);
    press(L'1');
    press(L'\r', VK_RETURN, 0x1C);
    press(0, VK_UP, 0x48, ENHANCED_KEY);
    // Wine's _getch knows only the keys that Windows gives as 224 and a scan code, and drops the others.
    bool function_keys = !under_wine();
    if (function_keys) press(0, VK_F1, 0x3B);
    press(L'q');
    std::vector<int> expected = {'1', 13, 224, 72, 'q'};
    if (function_keys) expected.insert(expected.begin() + 4, {0, 59});
    std::string seen;
    bool same = true;
    for (int code : expected) {
        int key = platform::read_key();
        seen += std::to_string(key) + " ";
        same = same && key == code;
    }
    check(same, "keys: '1', Enter, an arrow and F1 as two codes each, 'q'", seen);

    // The pause takes one key press; the key after it stays.
    press(L'7');
    press(L'5');
    platform::clear_screen();
    platform::wait_for_key();
    int next = platform::read_key();
    check(next == '5', "the pause takes one key and nothing after it", std::to_string(next));
    COORD at = cursor();
    check(shows(row_text(0), wide(std::string(platform::pause_prompt))) && at.X == 0 && at.Y == 1,
          "the pause shows its prompt and ends its line", hex(gbk(row_text(0))));
}

void lines_come_as_gbk() {
    FlushConsoleInputBuffer(keyboard);
    type(L"书名 abc\r");
    type(L"second\r");
    std::string line = read_whole_line(256);
    check(line == gbk(L"书名 abc") + "\n", "a typed line comes as GBK with one line end", hex(line));
    line = read_whole_line(256);
    check(line == "second\n", "the next line stays for the next read", hex(line));

    // A line longer than the buffer comes in whole characters, piece by piece, and only up to its end.
    std::wstring long_line;
    for (int k = 0; k < 300; ++k) long_line += (k % 3 == 0) ? L'x' : L'图';
    type(long_line + L"\r");
    type(L"after\r");
    std::string pieces;
    line = read_whole_line(256, &pieces);
    check(line == gbk(long_line) + "\n", "a long line comes whole, in pieces", pieces);
    line = read_whole_line(256);
    check(line == "after\n", "the line after a long one stays whole", hex(line));

    // The line end falls between two pieces: the "\r" fills the first piece, the "\n" is the next read's.
    std::wstring exact(127, L'y');
    type(exact + L"\r");
    pieces.clear();
    line = read_whole_line(256, &pieces);
    check(line == gbk(exact) + "\n", "a line end split between two reads is one line end", pieces);


    // Ctrl+Z and Enter at the start of a line: the end of input, for good.
    type(std::wstring(1, wchar_t(0x1A)) + L"\r");
    char buffer[256];
    check(platform::read_line(buffer, sizeof buffer) == 0, "Ctrl+Z ends the input");
    check(platform::read_line(buffer, sizeof buffer) == 0, "the input stays ended");
}

// Keys at a line read, each as the console sends it: what the line holds and what its row shows after.
void typed_keys_are_edited() {
    struct key {
        wchar_t character;
        WORD virtual_key;
        WORD scan_code;
        DWORD state;
    };
    const key backspace{L'\b', VK_BACK, 0x0E, 0};
    const key ctrl_w{0x17, 'W', 0x11, LEFT_CTRL_PRESSED};
    const key ctrl_u{0x15, 'U', 0x16, LEFT_CTRL_PRESSED};
    const key left{0, VK_LEFT, 0x4B, ENHANCED_KEY};
    const key right{0, VK_RIGHT, 0x4D, ENHANCED_KEY};
    const key home{0, VK_HOME, 0x47, ENHANCED_KEY};
    const key end{0, VK_END, 0x4F, ENHANCED_KEY};
    const key del{0, VK_DELETE, 0x53, ENHANCED_KEY};
    const key word_left{0, VK_LEFT, 0x4B, ENHANCED_KEY | LEFT_CTRL_PRESSED};
    const key word_right{0, VK_RIGHT, 0x4D, ENHANCED_KEY | RIGHT_CTRL_PRESSED};
    const key f1{0, VK_F1, 0x3B, 0};
    const key insert{0, VK_INSERT, 0x52, ENHANCED_KEY};
    const key escape{0x1B, VK_ESCAPE, 0x01, 0};
    auto ch = [](wchar_t c) { return key{c, 0, 0, 0}; };
    struct {
        const char* name;
        std::vector<key> keys;
        std::wstring line;  // without its line end; the row shows the same
    } cases[] = {
        {"Backspace takes a whole Chinese character", {ch(L'书'), ch(L'名'), backspace}, L"书"},
        {"Backspace after a letter and a Chinese character", {ch(L'a'), ch(L'图'), backspace, backspace, ch(L'b')}, L"b"},
        {"Backspace on an empty line", {backspace, ch(L'x')}, L"x"},
        {"control keys are dropped", {ch(L'a'), ch(L'b'), ctrl_w, ch(L'c'), ctrl_u, ch(L'd')}, L"abcd"},
        {"keys the line does not edit with are dropped", {ch(L'a'), f1, insert, ch(L'b')}, L"ab"},
        {"Left, then a character goes before the last one", {ch(L'a'), ch(L'b'), left, ch(L'c')}, L"acb"},
        {"Left over a Chinese character", {ch(L'书'), ch(L'名'), left, ch(L'x')}, L"书x名"},
        {"Left at the start stays there", {ch(L'a'), left, left, ch(L'b')}, L"ba"},
        {"Right at the end stays there", {ch(L'a'), right, ch(L'b')}, L"ab"},
        {"Left and Right", {ch(L'图'), ch(L'书'), ch(L'名'), left, left, right, ch(L'y')}, L"图书y名"},
        {"Home and End", {ch(L'b'), ch(L'c'), home, ch(L'a'), end, ch(L'd')}, L"abcd"},
        {"Delete takes the character under the cursor",
         {ch(L'红'), ch(L'楼'), ch(L'梦'), left, left, del}, L"红梦"},
        {"Delete at the end takes nothing", {ch(L'a'), del, ch(L'b')}, L"ab"},
        {"Delete at the start", {ch(L'a'), ch(L'书'), home, del}, L"书"},
        {"Backspace in the middle takes the character before the cursor",
         {ch(L'a'), ch(L'图'), ch(L'b'), left, backspace}, L"ab"},
        {"Backspace at the start takes nothing", {ch(L'a'), home, backspace, ch(L'b')}, L"ba"},
        {"Ctrl+Left goes to the start of the word",
         {ch(L'a'), ch(L'b'), ch(L' '), ch(L'c'), ch(L'd'), word_left, ch(L'x')}, L"ab xcd"},
        {"Ctrl+Left twice goes to the word before",
         {ch(L'a'), ch(L'b'), ch(L' '), ch(L'c'), ch(L'd'), word_left, word_left, ch(L'x')}, L"xab cd"},
        {"Ctrl+Left from a word's middle goes to its start",
         {ch(L'a'), ch(L'b'), ch(L'c'), left, word_left, ch(L'x')}, L"xabc"},
        {"Ctrl+Right goes to the start of the next word",
         {ch(L'a'), ch(L'b'), ch(L'-'), ch(L'c'), home, word_right, ch(L'x')}, L"ab-xc"},
        {"Ctrl+Right over Chinese words",
         {ch(L'红'), ch(L'楼'), ch(L'，'), ch(L'梦'), home, word_right, del}, L"红楼，"},
        {"Ctrl+Right at the last word goes to the end", {ch(L'a'), ch(L'b'), home, word_right, ch(L'c')}, L"abc"},
        {"a character GBK lacks is refused", {ch(L'a'), ch(wchar_t(0x0E01)), ch(wchar_t(0xD55C)), ch(L'b')}, L"ab"},
        {"a user-defined character is refused", {ch(wchar_t(0xE4C6)), ch(wchar_t(0xE000)), ch(L'c')}, L"c"},
        {"a character beyond the wide range is refused", {ch(wchar_t(0xD83D)), ch(wchar_t(0xDE00)), ch(L'e')}, L"e"},
        {"the euro sign is GBK", {ch(wchar_t(0x20AC))}, std::wstring(1, wchar_t(0x20AC))},
    };
    for (const auto& c : cases) {
        FlushConsoleInputBuffer(keyboard);
        platform::clear_screen();
        SHORT row = cursor().Y;
        for (const key& k : c.keys) press(k.character, k.virtual_key, k.scan_code, k.state);
        press(L'\r', VK_RETURN, 0x1C);
        std::string line = read_whole_line(256);
        check(line == gbk(c.line) + "\n", std::string(c.name) + ": the line", hex(line));
        check(shows(row_text(row), c.line), std::string(c.name) + ": the screen", hex(gbk(row_text(row))));
    }
    // Esc drops the line typed so far and asks for the menu; the next read edits a new line.
    FlushConsoleInputBuffer(keyboard);
    write("\n");
    for (const key& k : {ch(L'a'), ch(L'书'), escape, ch(L'c')}) press(k.character, k.virtual_key, k.scan_code, k.state);
    press(L'\r', VK_RETURN, 0x1C);
    std::string line = read_whole_line(256);
    check(line == "<back>", "Esc leads back to the menu", hex(line));
    line = read_whole_line(256);
    check(line == "c\n", "after Esc the next line is typed afresh", hex(line));
}

// Up and Down at a line read bring back the lines typed earlier at prompts of the same kind only.
void earlier_lines_come_back() {
    const platform::line_rule number{platform::line_rule::whole_number};
    const platform::line_rule decimal{platform::line_rule::decimal_number};
    const platform::line_rule any{};
    auto key = [](WORD virtual_key, WORD scan_code) { press(0, virtual_key, scan_code, ENHANCED_KEY); };
    auto up = [&] { key(VK_UP, 0x48); };
    auto down = [&] { key(VK_DOWN, 0x50); };
    auto left = [&] { key(VK_LEFT, 0x4B); };
    auto enter = [] { press(L'\r', VK_RETURN, 0x1C); };
    auto read = [](const platform::line_rule& rule) { return read_whole_line(256, nullptr, rule); };
    FlushConsoleInputBuffer(keyboard);
    write("\n");
    type(L"12\r");
    check(read(number) == "12\n", "history: a number typed");
    type(L"书名 abc\r");
    check(read(any) == gbk(L"书名 abc") + "\n", "history: a line of another kind typed");
    type(L"34\r");
    read(number);

    up();
    enter();
    check(read(number) == "34\n", "Up brings back the last number, not the line of another kind");
    up();
    up();
    enter();
    check(read(number) == "12\n", "Up twice brings back the number before, the repeated one kept once");
    up();
    enter();
    check(read(any) == gbk(L"书名 abc") + "\n", "Up at a prompt of the other kind brings back its own line");
    up();
    up();
    down();
    enter();
    check(read(number) == "12\n", "Down goes back to the later line");
    type(L"5");
    up();
    down();
    enter();
    check(read(number) == "5\n", "Down past the latest line gives back the line being typed");
    type(L"7");
    up();
    enter();
    check(read(decimal) == "7\n", "Up with no earlier line of the kind leaves the line as it is");
    platform::clear_screen();
    up();
    up();
    left();
    type(L"0\r");
    check(read(number) == "102\n", "a line brought back is edited in its middle");
    check(shows(row_text(0), L"102"), "the line brought back and edited shows", hex(gbk(row_text(0))));
    // The line brought back takes the place of a longer one on the screen: nothing of the longer one stays.
    write("\n");
    SHORT row = cursor().Y;
    type(L"123456789");
    up();
    enter();
    check(read(number) == "102\n", "Up over a longer line");
    check(shows(row_text(row), L"102"), "the longer line is gone from the screen", hex(gbk(row_text(row))));
}

// Tab with the cursor in the middle of the line completes the whole line and leaves the cursor at its end.
void completion_from_the_middle() {
    static const std::string candidate = gbk(L"红楼梦");
    completion_source source;
    source.text = [](const void*, int) { return std::string_view(candidate); };
    source.count = 1;
    const platform::line_rule title{platform::line_rule::text, 21, &source};
    FlushConsoleInputBuffer(keyboard);
    platform::clear_screen();
    type(L"红楼");
    press(0, VK_HOME, 0x47, ENHANCED_KEY);
    press(L'\t', VK_TAB, 0x0F);
    type(L"1\r");
    std::string line = read_whole_line(256, nullptr, title);
    check(line == gbk(L"红楼梦1") + "\n", "Tab from the line's start completes it and goes to its end", hex(line));
    check(shows(row_text(0), L"红楼梦1"), "the completed line shows", hex(gbk(row_text(0))));
}

// --- the program's own end, seen from outside ---------------------------------------------------------------

// Runs this program again with `mode`, on the same console; its output goes to `output_file` when given.
// Returns the child's exit status, or -1 when it could not run.
int run_child(const std::wstring& mode, const std::wstring& output_file = L"") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + mode;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW start{};
    start.cb = sizeof start;
    HANDLE output = INVALID_HANDLE_VALUE;
    HANDLE input = INVALID_HANDLE_VALUE;
    if (!output_file.empty()) {
        output = CreateFileW(output_file.c_str(), GENERIC_WRITE, 0, &inherited, CREATE_ALWAYS, 0, nullptr);
        input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            OPEN_EXISTING, 0, nullptr);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = output;
        start.hStdInput = input;
        start.hStdError = output;
    }
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(status);
}

std::string file_bytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
        bytes.append(piece, got);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(path.c_str());
    return bytes;
}

std::wstring console_title() {
    wchar_t title[256] = {};
    GetConsoleTitleW(title, 256);
    return title;
}

// A program that sets colours and ends leaves the window in the colours it found, and with its title.
void colours_are_put_back() {
    platform::set_colors(0, 7);
    WORD before = attributes_at(0, 0);
    SetConsoleTitleW(L"the user's title");
    int status = run_child(L"set-colours-and-end");
    check(status == 3, "the child that sets colours ends with its own status, its title the program's",
          std::to_string(status));
    check(console_title() == L"the user's title", "the title is given back when the program ends", gbk(console_title()));
    check(attributes_at(0, 0) == before && attributes_at(40, 20) == before,
          "the colours are put back when the program ends", std::to_string(attributes_at(0, 0)));
}

// Output to a file, keys from the console: the console commands write what they write off a console, the
// pause shows the prompt as text and takes a whole key press, both codes of an arrow key.
void output_to_a_file() {
    FlushConsoleInputBuffer(keyboard);
    press(0, VK_DOWN, 0x50, ENHANCED_KEY);
    press(L'5');
    platform::set_colors(0, 7);
    WORD before = attributes_at(0, 0);
    int status = run_child(L"output-to-a-file", L"redirected.out");
    std::string written = file_bytes(L"redirected.out");
    std::string expected = "\f" + gbk(L"书名") + std::string(platform::pause_prompt) + "\n5";
    check(status == 0, "output to a file: the child ends with status 0", std::to_string(status));
    check(written == expected, "output to a file: clear is \"\\f\", colour and cursor write nothing, the pause is text",
          hex(written));
    check(attributes_at(0, 0) == before, "output to a file: the console keeps its colours");
}

// A closed window, in a program with nothing to say at its end: the control handler, on a thread of its own,
// gives the console back at once, while the program's thread goes on until the system ends the process.
// The input modes of a line being typed are put back, and a colour the program sets after that changes
// nothing.
void closed_window_gives_the_console_back() {
    FlushConsoleInputBuffer(keyboard);
    int status = run_child(L"closed-while-editing");
    check(status == 3, "a closed window amid a typed line: the handler puts the console's input modes back",
          std::to_string(status));

    platform::set_colors(0, 7);
    WORD before = attributes_at(0, 0);
    status = run_child(L"colours-after-closing");
    check(status == 3, "a closed window: the handler leaves the ending to the system", std::to_string(status));
    check(attributes_at(0, 0) == before && attributes_at(40, 20) == before,
          "a closed window: colours set after the handler gave them back change nothing",
          std::to_string(attributes_at(0, 0)));
}

DWORD modes_before_the_line;

// The system's thread for a closed window, once the line is being typed in modes of its own; the process
// ends as the system ends it, with no exit functions run.
DWORD WINAPI close_the_window(void*) {
    DWORD modes = modes_before_the_line;
    for (int k = 0; k < 1000 && modes == modes_before_the_line; ++k) {
        Sleep(10);
        GetConsoleMode(keyboard, &modes);
    }
    if (modes == modes_before_the_line) TerminateProcess(GetCurrentProcess(), 4);  // the line never began
    BOOL handled = windows_console::control_handler(CTRL_CLOSE_EVENT);
    GetConsoleMode(keyboard, &modes);
    TerminateProcess(GetCurrentProcess(), handled ? 5 : modes == modes_before_the_line ? 3 : 6);
    return 0;
}

int child(const std::string& mode) {
    platform::start();
    if (mode == "set-colours-and-end") {
        if (console_title() != L"图书信息管理系统") return 4;
        platform::set_colors(1, 14);
        platform::end_process(3);
    }
    if (mode == "output-to-a-file") {
        platform::clear_screen();
        platform::set_colors(0, 10);
        platform::move_cursor(3, 3);
        write(gbk(L"书名"));
        platform::wait_for_key();
        char key = static_cast<char>(platform::read_key());
        platform::write_out(&key, 1);
        platform::end_process(0);
    }
    if (mode == "closed-while-editing") {
        GetConsoleMode(keyboard, &modes_before_the_line);
        HANDLE thread = CreateThread(nullptr, 0, close_the_window, nullptr, 0, nullptr);
        if (thread == nullptr) return 2;
        char buffer[64];
        platform::read_line(buffer, sizeof buffer, {});  // typed into until the window closes
        Sleep(30000);
        return 7;
    }
    if (mode == "colours-after-closing") {
        platform::set_colors(1, 14);
        BOOL handled = windows_console::control_handler(CTRL_CLOSE_EVENT);
        platform::set_colors(2, 13);  // the program's thread goes on a moment after the handler returns
        TerminateProcess(GetCurrentProcess(), handled ? 4 : 3);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string log = argc > 1 ? argv[1] : "console_check.log";
    if (log == "set-colours-and-end" || log == "output-to-a-file" || log == "closed-while-editing" ||
        log == "colours-after-closing")
        return child(log);
    platform::start();
    DWORD mode = 0;
    bool on_console = GetConsoleMode(screen, &mode) && GetConsoleMode(keyboard, &mode);
    check(on_console, "standard input and output are a console");
    check((GetErrorMode() & SEM_FAILCRITICALERRORS) != 0, "a drive without a disk raises no system dialog");
    if (on_console) {
        text_reaches_the_screen();
        commands_act_on_the_console();
        keys_come_as_getch_gives_them();
        colours_are_put_back();
        output_to_a_file();
        closed_window_gives_the_console_back();
        typed_keys_are_edited();
        earlier_lines_come_back();
        completion_from_the_middle();
        lines_come_as_gbk();
    }
    return check_summary(log);
}
