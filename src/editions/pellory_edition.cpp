// pellory's edition: its own menu head over the seven book items, the dialogues that keep their changes in
// memory, no file to hold and no exit key.
#include "editions/edition.h"
#include "store/book_table.h"

namespace {

const menu_line pellory_menu_head[] = {
    {"", ' ', 0, "\t\t\t图\t 书\t 信\t 息\t 管\t 理\t 系\t 统"},
    {"\n", ' ', 23, "\t\t\t\t 请按键 1-7 选择实现功能\n"},
};

void pellory_menu() { draw_menu({pellory_menu_head, book_items}); }

// Every operation keeps its changes in memory only; the sort lists nothing, key '2' shows its order.
constexpr auto pellory_keys = book_keys({
    .record = record_without_saving,
    .sort = [] { sort_without_saving(count); },
    .remove = Delete_list_without_saving,
    .modify = [] { modify_without_saving(); },
});

}  // namespace

const edition pellory_edition = {
    .welcome = {.closing_pause = false},
    .draw_menu = pellory_menu,
    .menu_before_loop = true,
    .keys = pellory_keys,
};
