// vandrel: the full program.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "login/login.h"
#include "login/password_setting.h"
#include "operations/catalogue_file.h"
#include "operations/operations.h"
#include "programs/program_help.h"
#include "programs/standard_streams.h"
#include "store/book_table.h"

namespace {

constexpr menu_key vandrel_keys[] = {
    {'1', record},
    {'2', list_books},
    {'3', search_by_title},
    {'4', search_by_author},
    {'5', [] { sort(count); }},
    {'6', Delete_list},
    {'7', modify},
    {'8', quit_after_last_save},
};

}  // namespace

int main(int argc, char** argv) {
    open_standard_streams();
    take_no_arguments(argc, argv, vandrel_program);
    console_start();
    // Everything that can stop the program is said before the welcome: the catalogue open elsewhere, a data
    // file that cannot be loaded whole, a password setting that cannot be trusted.
    lock_data_file_or_exit(data_file_path(), data_file_path());
    load();
    console_on_ending([] { save_before_ending(count); });
    load_password_setting_or_exit();
    welcome();
    Login();
    menu_loop(menu, vandrel_keys);
}
