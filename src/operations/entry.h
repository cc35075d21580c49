// Entry of new books, appended behind `count`.
#pragma once

#include "operations/entry_prompts.h"

// The entry dialogue: the count into `n`, then each book into the next slot behind `count`, marked live,
// `count` raised by one for each whole book. A book cut off by the end of input is dropped.
void enter_books();

// The entry dialogue, then the table written with save(count).
void record();
