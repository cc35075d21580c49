#include "console/menu.h"

#include "console/console.h"
#include "console/screens.h"

#include <algorithm>

namespace {

const menu_line rule = {"", '*', 120, ""};

const menu_line full_menu_head[] = {
    rule,
    {"", ' ', 0, "\t\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统"},
    {"\n", ' ', 24, "\t\t\t 请按键 1-7 选择实现功能\n"},
};

const menu_line full_menu_tail[] = {
    {"", ' ', 27, "\t\t\t8.退出系统\n"},
    rule,
};

}  // namespace

const menu_line book_items[book_item_count] = {
    {"", ' ', 26, "\t\t\t1.录入图书信息\n"},
    {"", ' ', 27, "\t\t\t2.浏览图书信息\n"},
    {"", ' ', 27, "\t\t\t3.按书名查询\n"},
    {"", ' ', 27, "\t\t\t4.按作者名查询\n"},
    {"", ' ', 27, "\t\t\t5.按编号排序\n"},
    {"", ' ', 27, "\t\t\t6.图书信息的删除\n"},
    {"", ' ', 27, "\t\t\t7.图书信息的修改\n"},
};

namespace {

int rows_of(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

void draw_menu(std::initializer_list<std::span<const menu_line>> parts) {
    clear_screen();
    // In a window narrower than the rule, the rule is as wide as the window (one column spare, so that no
    // terminal wraps it); in one lower than the menu, the blank rows between the items go.
    window_extent window = console_window();
    int rows = 1;  // the cursor's row under the menu
    for (std::span<const menu_line> part : parts)
        for (const menu_line& line : part) rows += rows_of(line.lead) + rows_of(line.text) + 1;
    bool short_window = window.rows > 0 && rows > window.rows;
    bool narrow = narrower_than_screens();
    for (std::span<const menu_line> part : parts) {
        for (const menu_line& line : part) {
            std::string_view lead = line.lead;
            std::string_view text = line.text;
            if (short_window) {
                while (lead.starts_with('\n')) lead.remove_prefix(1);
                while (text.ends_with('\n')) text.remove_suffix(1);
            }
            out_text(lead);
            bool rule = line.fill != ' ' && line.fill_count > window.columns - 1;
            out_repeat(line.fill, narrow && rule ? window.columns - 1 : line.fill_count);
            out_puts(text);
        }
    }
}

void menu() { draw_menu({full_menu_head, book_items, full_menu_tail}); }

void menu_loop(void (*draw)(), std::span<const menu_key> keys, const exit_key* leave) {
    static void (*menu_draw)();
    menu_draw = draw;
    for (;;) {
        draw();
        redraw_on_resize(menu_draw);  // a window made smaller or larger gets the menu laid out for it
        int key = get_key();
        redraw_on_resize(nullptr);
        if (key == end_of_input) console_exit(0);
        char pressed = static_cast<char>(key);  // the low byte, as the console delivers it
        if (leave != nullptr && leave->key == pressed) {
            if (leave->may_leave()) quit();
            back_at_menu();
            continue;
        }
        for (const menu_key& entry : keys) {
            if (entry.key == pressed) {
                entry.action();
                back_at_menu();
                break;
            }
        }
    }
}
