#include "operations/catalogue_completions.h"

#include "store/book_table.h"

static_assert(most_stored_records <= most_completion_candidates, "every book of the fullest table is a candidate");

namespace {

using text_field = char (book_information::*)[text_field_size];

// The candidates are the slots 1 to the table's last; those past `count` or not live have none, so the
// source follows the table as entries raise `count`.
template <text_field field>
std::string_view live_text(const void*, int k) {
    int slot = k + 1;
    if (slot > count || !is_live(info[slot])) return {};
    return field_text(info[slot].*field);
}

template <text_field field>
completion_source live_texts() {
    return {live_text<field>, nullptr, table_capacity()};
}

}  // namespace

completion_source live_titles() { return live_texts<&book_information::book_name>(); }
completion_source live_authors() { return live_texts<&book_information::book_author>(); }
completion_source live_presses() { return live_texts<&book_information::Press>(); }
completion_source live_times() { return live_texts<&book_information::time_publish>(); }

book_completions live_book_texts() { return {live_titles(), live_authors(), live_presses(), live_times()}; }
