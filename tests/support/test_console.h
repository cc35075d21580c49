// A console for tests: it serves a script of typed input, records every event in order, and does not
// really sleep. Its output is what the programs write when standard output is not a terminal: a clear is
// a form feed, colours and cursor moves write nothing (they are recorded as events).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_console {

struct event {
    enum kind_t { text, clear, colour, cursor, pause, sleep, key_read, line_read, keys_forgotten, exit } kind;
    std::string bytes;  // text: the bytes written; line_read: the texts its rule offers Tab, a line each
    int a = 0;         // colour: background; cursor: x; sleep: milliseconds; exit: status; line_read: its rule's kind
    int b = 0;         // colour: foreground; cursor: y; line_read: the bytes its rule lets a text line hold
};

// Thrown where the program would end the process.
struct program_ended {
    int status;
};

// Starts a fresh session: `input` is what will be typed (keys and lines alike, as piped in); the events
// and the console's pending input are forgotten.
void reset(std::string_view input);

const std::vector<event>& events();

// Every text written, with a form feed for each clear and "请按任意键继续. . ." and a line end for each pause.
std::string output();

// Every text written to standard error.
const std::string& error_output();

// The total of all sleeps, in milliseconds.
int slept_ms();

// The input not yet taken.
std::string_view unread_input();

// Makes the console speak UTF-8, as the terminal layer does in a UTF-8 locale, through the same conversion:
// what the program writes is recorded as UTF-8, and the input is typed UTF-8 that the program reads as
// GBK. Off by default; reset() keeps it.
void speak_utf8(bool on);

// Says the output is a terminal (as the platform tells the console), though it is recorded as ever. Off by
// default; reset() keeps it.
void output_to_terminal(bool on);

// The size of the window the output is in while it is a terminal (0, 0: a terminal that tells none).
// reset() keeps it.
void at_a_window(int columns, int rows);

// An Esc byte that begins a line read is the key of a terminal's line editor that leaves a dialogue for
// the menu. Off by default; reset() keeps it.
void escape_leads_back(bool on);

// Runs `check` each time the program asks for a key or a line, before it is served: the program's state
// between two inputs. nullptr runs nothing; reset() keeps it.
void on_each_input(void (*check)());

}  // namespace test_console
