/*
 * Collects one password entry key by key into the caller's buffer and ends it with a NUL on every
 * return, end of input included. The plain reader stores Backspace like other keys, while the
 * terminal reader edits with it. Neither wipes what it read; that is left to forget_keys.
 */
#include "login/password_keys.h"

#include "console/console.h"
#include "text/wipe.h"

bool read_password_keys(std::span<char> keys, int most) {
    int typed = 0;
    while (typed < most) {
        int key = get_key();
        if (key == end_of_input) {
            keys[static_cast<std::size_t>(typed)] = '\0';
            return false;
        }
        keys[static_cast<std::size_t>(typed)] = static_cast<char>(key);  // the low byte, as the console delivers it
        if (keys[static_cast<std::size_t>(typed)] == '\r') break;
        out_putchar('*');
        ++typed;
    }
    keys[static_cast<std::size_t>(typed)] = '\0';  // over the Enter, when Enter ended the entry
    return true;
}

bool read_password_keys_at_terminal(std::span<char> keys, int most, bool& full_attempt) {
    // Saved before the reset, so a return at end of input leaves the flag false.
    bool after_full_attempt = full_attempt;
    full_attempt = false;
    int typed = 0;
    bool first = true;
    while (typed < most) {
        int key = get_key();
        if (key == end_of_input) {
            keys[static_cast<std::size_t>(typed)] = '\0';
            return false;
        }
        // Only the first key can be passed over: after a full attempt, Enter twice gives an empty
        // entry.
        bool enter_passed_over = first && after_full_attempt && key == '\r';
        first = false;
        if (enter_passed_over) continue;
        if (key == '\b') {
            if (typed == 0) {
                out_putchar('\a');
            } else {
                // With three keys typed, this clears keys[2], where the next key goes.
                keys[static_cast<std::size_t>(--typed)] = '\0';
                out_text("\b \b");
            }
            continue;
        }
        keys[static_cast<std::size_t>(typed)] = static_cast<char>(key);
        if (keys[static_cast<std::size_t>(typed)] == '\r') break;
        out_putchar('*');
        ++typed;
    }
    // With `most` 6, a sixth key gives true; Enter after five leaves `typed` at 5, so false.
    full_attempt = typed == most;
    keys[static_cast<std::size_t>(typed)] = '\0';
    return true;
}

void forget_keys(std::span<char> keys) {
    wipe_bytes(keys.data(), keys.size());
    forget_typed_keys();
}
