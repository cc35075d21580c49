#include "operations/operations.h"

#include "console/console.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

void copy_text(char (&to)[text_field_size], const char (&from)[text_field_size]) {
    std::memcpy(to, from, strnlen(from, text_field_size - 1));
}

// The six data fields into a cleared working record: no remains of an earlier sort, FLAG and padding 0.
void gather(const book_information& from, book_information& to) {
    to = book_information{};
    copy_text(to.book_name, from.book_name);
    copy_text(to.book_author, from.book_author);
    to.list_number = from.list_number;
    copy_text(to.Press, from.Press);
    copy_text(to.time_publish, from.time_publish);
    to.price = from.price;
    to.flag3 = 1;
}

// Merges the ordered runs [begin, middle) and [middle, end) of `from` into `to`; on equal class numbers
// the left run goes first, so books keep their old order among equals.
void merge_runs(const book_information* from, book_information* to, int begin, int middle, int end) {
    int left = begin;
    int right = middle;
    for (int k = begin; k < end; ++k) {
        bool take_left = right >= end || (left < middle && from[left].list_number <= from[right].list_number);
        to[k] = take_left ? from[left++] : from[right++];
    }
}

// Orders info1[1..live] by class number, stably, into info[1..live]. Those slots of the table are free
// for the work: every one of them is overwritten by a sorted book in the end. A bottom-up merge gives the
// same order as passes of neighbour exchanges, in live * log(live) record moves instead of live squared.
void order_into_table(int live) {
    book_information* from = info1 + 1;
    book_information* to = info + 1;
    for (int width = 1; width < live; width *= 2) {
        for (int begin = 0; begin < live; begin += 2 * width) {
            int middle = std::min(begin + width, live);
            int end = std::min(begin + 2 * width, live);
            merge_runs(from, to, begin, middle, end);
        }
        std::swap(from, to);
    }
    if (from != info + 1) std::copy(from, from + live, info + 1);
}

}  // namespace

int sort_without_saving(int slots) {
    slots = std::min(slots, count);
    int live = 0;
    for (int slot = 1; slot <= slots; ++slot) {
        if (!is_live(info[slot])) continue;
        gather(info[slot], info1[++live]);
        info[slot].flag3 = 0;
    }
    order_into_table(live);
    for (int slot = 1; slot <= live; ++slot) info[slot].flag3 = 1;
    mark_unsaved_change();
    return live;
}

void sort(int slots) {
    int live = sort_without_saving(slots);
    save(live);
    clear_screen();
    show(live);
    wait_for_key();
}
