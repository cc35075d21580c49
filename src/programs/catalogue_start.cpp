#include "programs/catalogue_start.h"

#include "console/console.h"
#include "programs/standard_streams.h"

void start_catalogue_program(int argc, char** argv, const tool_description& program, const edition& edition,
                             const password_gate* gate) {
    open_standard_streams();
    take_no_arguments(argc, argv, program);
    console_start();
    // Everything that can stop the program is said before the welcome: the catalogue open elsewhere, a data
    // file that cannot be loaded whole, a password setting that cannot be trusted.
    if (edition.hold_files != nullptr) edition.hold_files();
    if (gate != nullptr) gate->load_setting();
    welcome(edition.welcome);
    if (gate != nullptr) gate->ask();
    if (edition.menu_before_loop) edition.draw_menu();
    menu_loop(edition.draw_menu, edition.keys, edition.leave);
}
