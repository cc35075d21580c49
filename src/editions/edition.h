// What each program over the catalogue differs by, the full program counted as the first edition: the
// programs' one start (programs/catalogue_start.h) runs any of them. The defaults are the full program's.
#pragma once

#include "console/menu.h"
#include "console/screens.h"
#include "operations/catalogue_file.h"
#include "operations/operations.h"

#include <array>
#include <span>

struct edition {
    // Before anything is shown, what the edition holds for its run (its file locked, the data file loaded),
    // or one line saying why it cannot and status 1. None: it keeps nothing.
    void (*hold_files)() = nullptr;
    welcome_options welcome = {};
    void (*draw_menu)() = menu;
    // The earlier editions draw their menu once before the loop, which draws it again at once.
    bool menu_before_loop = false;
    std::span<const menu_key> keys;
    const exit_key* leave = nullptr;  // none: no exit key
};

// The dialogues behind keys '1', '5', '6' and '7' of an edition over the book table: whether they save,
// and how, is what the editions differ by.
struct changing_dialogues {
    void (*record)();
    void (*sort)();
    void (*remove)();
    void (*modify)();
};

// The seven book keys of an edition over the book table: the listing and the two searches ('2' to '4')
// only look, and are the same in every one.
constexpr std::array<menu_key, book_item_count> book_keys(changing_dialogues dialogues) {
    return {{
        {'1', dialogues.record},
        {'2', list_books},
        {'3', search_by_title},
        {'4', search_by_author},
        {'5', dialogues.sort},
        {'6', dialogues.remove},
        {'7', dialogues.modify},
    }};
}

// Key 8 of the editions that keep the data file.
inline constexpr exit_key leave_after_last_save = {'8', may_leave_after_last_save};

extern const edition vandrel_edition;
extern const edition ostrel_edition;
extern const edition pellory_edition;
extern const edition brinnet_edition;
