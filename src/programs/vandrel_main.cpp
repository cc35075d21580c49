// vandrel: the full program.
#include "editions/edition.h"
#include "login/login.h"
#include "login/password_setting.h"
#include "programs/catalogue_start.h"
#include "programs/program_help.h"

int main(int argc, char** argv) {
    // Static, so the gate whose address is passed on is a constant that does not live on main's
    // stack.
    static constexpr password_gate gate = {load_password_setting_or_exit, Login};
    start_catalogue_program(argc, argv, vandrel_program, vandrel_edition, &gate);
}
