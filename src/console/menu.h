// The menu screen and the loop that runs one action per key press.
#pragma once

#include <span>
#include <string_view>

// One menu text as `puts` writes it: `fill` repeated `fill_count` times, then `text`, then a line end.
struct menu_line {
    char fill;
    int fill_count;
    std::string_view text;
};

// Clears the screen and writes the lines.
void draw_menu(std::span<const menu_line> lines);

// The menu of the full program: a rule of asterisks, the title, the prompt, items 1 to 8, the rule again.
void menu();

struct menu_key {
    char key;
    void (*action)();
};

// For ever: draw the menu, read one key without echo, run the action of that key (any other key only
// redraws). When no key can come any more the program ends with status 0, printing nothing more.
[[noreturn]] void menu_loop(void (*draw)(), std::span<const menu_key> keys);
