// vandrel-csv import: books of the file that the catalogue already holds, as a re-imported export brings
// them. Rows repeated inside the file are no concern here: two copies of one book are real.
#pragma once

// Compares the books the last check kept with the table's live books. None the same: true, nothing said.
// Some the same in all six fields: one warning on standard error naming them (at most 20 lines, their
// count first), and true. All of them: one line saying that nothing is imported and that --replace brings
// an edited export back, and false. `file` is the file's name as shown.
bool doubles_allowed(const char* file);
