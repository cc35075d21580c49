// vandrel: the full program.
#include "console/console.h"
#include "console/menu.h"
#include "store/data_file.h"

int main() {
    console_start();
    load();
    menu_loop(menu, {});
}
