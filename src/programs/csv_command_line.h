// vandrel-csv's command line: its usage, its options and operands, and the refusals of what it does not take.
#pragma once

#include "operations/csv_commands.h"

// What the command line asks for; --help, --version and a command line the tool cannot take are answered
// here, ending the tool.
csv_request read_csv_command_line(int argc, char** argv);
