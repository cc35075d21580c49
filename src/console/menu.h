// The menu screen and the loop that runs one action per key press.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

// One menu text as `puts` writes it: `lead`, then `fill` repeated `fill_count` times, then `text`, then
// a line end.
struct menu_line {
    std::string_view lead;
    char fill;
    int fill_count;
    std::string_view text;
};

// The seven items of the book operations, "1.录入图书信息" to "7.图书信息的修改", as the menus list them.
inline constexpr int book_item_count = 7;
extern const menu_line book_items[book_item_count];

// Clears the screen and writes the lines of each part in turn.
void draw_menu(std::initializer_list<std::span<const menu_line>> parts);

// The menu of the full program: a rule of asterisks, the title, the prompt, items 1 to 8, the rule again.
void menu();

struct menu_key {
    char key;
    void (*action)();
};

// The key that ends the program: the loop asks `may_leave` (which may save once more, or ask), then plays
// the farewell, or else draws the menu again.
struct exit_key {
    char key;
    bool (*may_leave)();
};

// For ever: draw the menu, read one key without echo, run the action of that key (any other key only
// redraws); the exit key, where the program has one, leads to the farewell. When no key can come any more
// the program ends with status 0, printing nothing more.
[[noreturn]] void menu_loop(void (*draw)(), std::span<const menu_key> keys, const exit_key* leave = nullptr);
