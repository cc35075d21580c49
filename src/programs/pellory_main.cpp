// pellory: the memory-only edition. The seven book operations on a table of 99 slots that lives only while
// the program runs: no data file, no password, no exit key.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "operations/operations.h"
#include "programs/program_help.h"
#include "programs/standard_streams.h"
#include "store/book_table.h"

namespace {

const menu_line pellory_menu_head[] = {
    {"", ' ', 0, "\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统"},
    {"\n", ' ', 23, "\t\t\t\t 请按键 1-7 选择实现功能\n"},
};

void pellory_menu() { draw_menu({pellory_menu_head, book_items}); }

// Every operation keeps its changes in memory only; the sort lists nothing, key '2' shows its order.
constexpr menu_key pellory_keys[] = {
    {'1', record_without_saving},
    {'2', list_books},
    {'3', search_by_title},
    {'4', search_by_author},
    {'5', [] { sort_without_saving(count); }},
    {'6', Delete_list_without_saving},
    {'7', [] { modify_without_saving(); }},
};

}  // namespace

int main(int argc, char** argv) {
    open_standard_streams();
    take_no_arguments(argc, argv, pellory_program);
    console_start();
    welcome({.closing_pause = false});
    pellory_menu();  // the loop draws it again at once
    menu_loop(pellory_menu, pellory_keys);
}
