// vandrel's edition, the full program: the dialogues save as they end; key 8 leaves after the last save.
#include "editions/edition.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"

namespace {

constexpr auto vandrel_keys = book_keys({
    .record = record,
    .sort = [] { sort(count); },
    .remove = Delete_list,
    .modify = modify,
});

}  // namespace

const edition vandrel_edition = {
    .hold_files = open_catalogue_or_exit,
    .keys = vandrel_keys,
    .leave = &leave_after_last_save,
};
