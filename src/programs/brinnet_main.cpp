// brinnet: the prototype. Only entry and listing work; no password, no exit key, no farewell.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "editions/prototype.h"
#include "operations/catalogue_file.h"
#include "programs/program_help.h"
#include "programs/standard_streams.h"

#include <span>

namespace {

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

int main(int argc, char** argv) {
    open_standard_streams();
    take_no_arguments(argc, argv, brinnet_program);
    console_start();
    // The file is only written, never read; the lock keeps two copies from writing it at once.
    lock_data_file_or_exit(prototype::data_file_name, prototype::shown_file_name);
    welcome({.blank_after_tabs = false, .closing_pause = false});
    prototype_menu();  // the loop draws it again at once
    menu_loop(prototype_menu, prototype_keys);
}
