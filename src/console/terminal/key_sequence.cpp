/*
 * Turns the bytes that follow an Esc into console key codes. read_key_sequence collects them,
 * drops a terminal's late answer and passes the rest to decode_key_sequence, which looks the key
 * up by its final letter or its number. No state is kept between calls.
 */
#include "console/terminal/key_sequence.h"

#include "text/wipe.h"

namespace {

using namespace console_key;
constexpr key_codes none{0, 0};

key_codes function_key(int number) {  // F1..F10 give 0 and 59..68
    return key_codes{console_key::function, static_cast<unsigned char>(58 + number)};
}

key_codes by_letter(char final) {
    switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'H': return home;
    case 'F': return end;
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    default: return none;
    }
}

key_codes by_number(int number) {  // "ESC [ number ~"
    switch (number) {
    case 1:
    case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4:
    case 8: return end;
    case 5: return page_up;
    case 6: return page_down;
    // The numbering skips 16, hence two offsets: 15 gives F5, 17 gives F6.
    case 11: case 12: case 13: case 14: case 15: return function_key(number - 10);
    case 17: case 18: case 19: case 20: case 21: return function_key(number - 11);
    case 23: return f11;
    case 24: return f12;
    default: return none;
    }
}

}  // namespace

int decode_key_sequence(std::string_view sequence, unsigned char codes[2]) {
    key_codes key = none;
    if (sequence.size() == 2 && sequence[0] == 'O') {
        key = by_letter(sequence[1]);
    } else if (sequence.size() >= 2 && sequence[0] == '[') {
        char final = sequence.back();
        std::string_view parameters = sequence.substr(1, sequence.size() - 2);
        int first = 0;  // the first parameter; a modifier after ';' does not change the key
        bool digits_only = true;
        for (char c : parameters.substr(0, parameters.find(';'))) {
            // The bound stops `first` from overflowing on a long run of digits: it never passes
            // 10009.
            if (c < '0' || c > '9' || first > 1000) digits_only = false;
            else first = first * 10 + (c - '0');
        }
        // A letter counts only with no number or with 0 or 1 before it: "[1;5C" gives right, "[5C"
        // no key.
        if (!digits_only) key = none;
        else if (final == '~') key = by_number(first);
        else if (first <= 1) key = by_letter(final);
    }
    // Both fields are compared because function keys also have 0 as their first code. An unknown
    // or empty sequence becomes a plain Esc.
    if (key.first == none.first && key.scan == none.scan) {
        codes[0] = 27;
        return 1;
    }
    codes[0] = key.first;
    codes[1] = key.scan;
    return 2;
}

// Returns how many codes were written; at 0 `codes` is left untouched, so the caller must not read
// it.
int read_key_sequence(int (*next)(int within_ms), unsigned char codes[2]) {
    escape_sequence sequence = read_escape_sequence([next] { return next(key_gap_ms); });
    int size = 0;
    // A terminal's answer that came late (an operating system command, the device attributes): no key.
    if (sequence.kind != escape_sequence::command && !sequence.is_device_attributes())
        size = decode_key_sequence(sequence.text(), codes);
    wipe_bytes(sequence.bytes, sizeof sequence.bytes);  // an arrow key may be a password key too
    return size;
}
