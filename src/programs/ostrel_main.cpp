// ostrel: the second edition. The full program without the password gate, its menu loop writing the data
// file after keys 1, 5, 6 and 7 instead of the dialogues doing it.
#include "editions/edition.h"
#include "programs/catalogue_start.h"
#include "programs/program_help.h"

int main(int argc, char** argv) { start_catalogue_program(argc, argv, ostrel_program, ostrel_edition); }
