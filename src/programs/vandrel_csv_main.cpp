// vandrel-csv: the catalogue out to CSV for spreadsheets and other programs, and books from CSV in.
#include "operations/csv_commands.h"
#include "programs/csv_command_line.h"
#include "programs/standard_streams.h"

int main(int argc, char** argv) {
    open_standard_streams();
    // A command run from the shell, which starts only the console's messages: its typed-ahead keys stay the
    // shell's.
    run_csv_command(read_csv_command_line(argc, argv));
}
