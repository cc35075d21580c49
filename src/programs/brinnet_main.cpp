// brinnet: the prototype. Only entry and listing work; no password, no exit key, no farewell.
#include "editions/edition.h"
#include "programs/catalogue_start.h"
#include "programs/program_help.h"

int main(int argc, char** argv) { start_catalogue_program(argc, argv, brinnet_program, brinnet_edition); }
