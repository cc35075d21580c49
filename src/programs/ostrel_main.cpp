// ostrel: the second edition. The full program without the password gate, its menu loop writing the data
// file after keys 1, 5, 6 and 7 instead of the dialogues doing it.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "operations/catalogue_file.h"
#include "operations/operations.h"
#include "programs/program_help.h"
#include "programs/standard_streams.h"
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

constexpr menu_key ostrel_keys[] = {
    {'1', [] { record_without_saving(); save(count); }},
    {'2', list_books},
    {'3', search_by_title},
    {'4', search_by_author},
    {'5', sort_then_save_and_list},
    {'6', [] { Delete_list_without_saving(); save(count); }},
    {'7', [] { modify_without_saving(); save(count); }},  // giving up writes the table too
    {'8', quit_after_last_save},
};

}  // namespace

int main(int argc, char** argv) {
    open_standard_streams();
    take_no_arguments(argc, argv, ostrel_program);
    console_start();
    lock_data_file_or_exit(data_file_path(), data_file_path());
    load();
    console_on_ending([] { save_before_ending(count); });
    welcome();
    menu_loop(menu, ostrel_keys);
}
