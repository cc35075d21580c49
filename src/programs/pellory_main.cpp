// pellory: the memory-only edition. The seven book operations on a table of 99 slots that lives only while
// the program runs: no data file, no password, no exit key.
#include "editions/edition.h"
#include "programs/catalogue_start.h"
#include "programs/program_help.h"

int main(int argc, char** argv) { start_catalogue_program(argc, argv, pellory_program, pellory_edition); }
