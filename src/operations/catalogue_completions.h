// What Tab completes a typed text from at a terminal: the texts of one field over the live books of the
// program's table, each time as the table stands then (so a book typed a moment ago is among them).
#pragma once

#include "console/completion_source.h"
#include "operations/record_dialogues.h"

completion_source live_titles();
completion_source live_authors();
completion_source live_presses();
completion_source live_times();

// The four text fields of the entry prompts.
book_completions live_book_texts();
