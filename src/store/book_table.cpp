/*
 * Holds the shared book arrays and counters, and counts, compacts or clears what they hold.
 */
#include "store/book_table.h"

#include <cstring>

#ifndef BOOK_TABLE_SLOTS
#error "BOOK_TABLE_SLOTS names the size (store/table_sizes.h) of the table a program links"
#endif

const int table_slots = BOOK_TABLE_SLOTS;

book_information info[BOOK_TABLE_SLOTS];
book_information info1[BOOK_TABLE_SLOTS];
int count;
int n;
char name[text_field_size];

int live_books() {
    int live = 0;
    for (int slot = 1; slot <= count; ++slot) live += is_live(info[slot]);
    return live;
}

int keep_only_live_books() {
    int kept = 0;
    // Compacts in place: kept never passes slot, so no unread book is overwritten. Live slots 1, 3
    // and 4 become 1, 2 and 3.
    for (int slot = 1; slot <= count; ++slot)
        if (is_live(info[slot])) info[++kept] = info[slot];
    // Needs the old count, so it runs before count is lowered.
    for (int slot = kept + 1; slot <= count; ++slot) std::memset(&info[slot], 0, sizeof info[slot]);
    count = kept;
    return kept;
}

void clear_book_table() {
    std::memset(info, 0, sizeof info);
    std::memset(info1, 0, sizeof info1);
    count = 0;
    n = 0;
    std::memset(name, 0, sizeof name);
}
