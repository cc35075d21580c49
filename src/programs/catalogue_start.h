// The one start of the four programs over the catalogue, from the command line to the menu loop. Each main
// passes what its program differs by: its help, its edition and, for the full program, the password gate.
#pragma once

#include "editions/edition.h"
#include "programs/tool_options.h"

// The password gate as the start takes it: the setting loaded before the welcome (a setting that cannot be
// trusted stops the program there), the gate itself after it.
struct password_gate {
    void (*load_setting)();
    void (*ask)();
};

[[noreturn]] void start_catalogue_program(int argc, char** argv, const tool_description& program,
                                          const edition& edition, const password_gate* gate = nullptr);
