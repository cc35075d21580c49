// vandrel: the full program.
#include "console/console.h"
#include "console/login.h"
#include "console/menu.h"
#include "console/screens.h"
#include "store/data_file.h"

namespace {

constexpr menu_key vandrel_keys[] = {
    {'8', quit},
};

}  // namespace

int main() {
    console_start();
    load();
    welcome();
    Login();
    // The loop never returns: key 8 ends the process through quit, the end of input through
    // console_exit.
    menu_loop(menu, vandrel_keys);
}
