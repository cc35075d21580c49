// brinnet's edition: the prototype's own file, menu and two working keys, a plainer welcome.
#include "console/console.h"
#include "editions/edition.h"
#include "editions/prototype.h"
#include "operations/catalogue_file.h"

namespace {

// The file is only written, never read; the lock keeps two copies from writing it at once.
void lock_prototype_file() { lock_data_file_or_exit(prototype::data_file_name, prototype::shown_file_name); }

const menu_line prototype_menu_prompt[] = {
    {"\n", ' ', 26, "\t\t\t请按键1-7选择实现功能\n"},
};
const menu_line prototype_insert_item[] = {
    {"", ' ', 27, "\t\t\t6.图书信息的插入\n"},
};

// The book items with insertion offered in place of deletion.
void prototype_menu() {
    std::span<const menu_line> items(book_items);
    draw_menu({prototype_menu_prompt, items.first(5), prototype_insert_item, items.subspan(6)});
}

void list_catalogue() {
    clear_screen();
    prototype::show(prototype::n);
    wait_for_key();
}

// Keys '3' to '7' stand in the menu and do nothing.
constexpr menu_key prototype_keys[] = {
    {'1', prototype::record},
    {'2', list_catalogue},
};

}  // namespace

const edition brinnet_edition = {
    .hold_files = lock_prototype_file,
    .welcome = {.blank_after_tabs = false, .closing_pause = false},
    .draw_menu = prototype_menu,
    .menu_before_loop = true,
    .keys = prototype_keys,
};
