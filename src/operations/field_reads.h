// Reads of the number fields of a book, shared by the dialogues that fill them.
#pragma once

#include "console/console.h"

// "%lf" for a price. A number too large for a double (1e999) is taken off the input but reported as no
// number, since no price can be shown or compared from it.
read_result read_price(double& price);

// Reads one number with `read` into `field`. Input that is not a number gets "输入错误请重新输入:", the
// rest of its line is dropped and the number is asked again. False at end of input; the field is then
// as it was.
template <typename Number, typename Read>
bool read_number_asking_again(Number& field, Read read) {
    for (;;) {
        Number typed{};
        switch (read(typed)) {
        case read_result::ok:
            field = typed;
            return true;
        case read_result::end:
            return false;
        case read_result::no_number:
            out_text("输入错误请重新输入:");
            discard_input();
            break;
        }
    }
}
