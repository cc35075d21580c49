/*
 * Prints the live books among the first slots asked for, stopping at `count`.
 */
#include "operations/listing.h"

#include "store/book_table.h"

#include <algorithm>

void show(int slots) {
    int last = std::min(slots, count);
    for (int slot = 1; slot <= last; ++slot)
        if (info[slot].flag3 == 1) show_record_block(info[slot], class_number_format::plain);
}
