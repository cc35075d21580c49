// ostrel's edition: the dialogues that leave the writing to their keys, which write the data file after
// keys 1, 5, 6 and 7; key 8 leaves after the last save.
#include "console/console.h"
#include "editions/edition.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"

namespace {

// The sorted table is written whole, the slots above the live books included, then listed.
void sort_then_save_and_list() {
    sort_without_saving(count);
    save(count);
    clear_screen();
    show(count);
    wait_for_key();
}

constexpr auto ostrel_keys = book_keys({
    .record = [] { record_without_saving(); save(count); },
    .sort = sort_then_save_and_list,
    .remove = [] { Delete_list_without_saving(); save(count); },
    .modify = [] { modify_without_saving(); save(count); },  // giving up writes the table too
});

}  // namespace

const edition ostrel_edition = {
    .hold_files = open_catalogue_or_exit,
    .keys = ostrel_keys,
    .leave = &leave_after_last_save,
};
